#include "knxsecurity/DataSecurity.h"
#include "knxsecurity/IpSecurity.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KnxCrypt.h"
#include "utility/ValueText.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes GROUP_KEY = lumora::utility::hexStringToBytes("DF DF 23 A5 9F BB 40 40 40 91 D1 C1 62 08 7E 8B");
const Bytes SECURED = lumora::utility::hexStringToBytes(
    "29 00 3C E0 40 09 04 00 11 03 F1 10 00 24 46 CF EF 4A C0 85 E7 09 2A B0 62 B4 4D");

/// The cipher alone on one secured group telegram (work buffer filled per run).
void dataSecureCipherDecrypt(benchmark::State& state)
{
    for (auto _ : state)
    {
        lumora::knxsecurity::KnxCryptBuffer buffer{};
        buffer[0] = static_cast<uint8_t>(SECURED.size());
        std::copy(SECURED.begin(), SECURED.end(), buffer.begin() + 1);
        bool ok = lumora::knxsecurity::KnxCrypt_Decrypt(buffer, GROUP_KEY.data());
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(dataSecureCipherDecrypt);

/// What the bus monitor and the stack do per received telegram: key lookup in a
/// keyring, decryption and verification, and unwrapping.
void dataSecureDecryptTelegram(benchmark::State& state)
{
    lumora::knxsecurity::Keyring keyring;
    keyring.setGroupKey(0x0400, GROUP_KEY);
    for (auto _ : state)
    {
        Bytes plain = lumora::knxsecurity::DataSecurity::unwrapFrame(
            lumora::knxsecurity::DataSecurity::decrypt(SECURED, keyring, 0));
        benchmark::DoNotOptimize(plain);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(dataSecureDecryptTelegram);

/// One KNX IP Secure password hash (65536 PBKDF2 iterations), run once per secure open.
void ipSecurePasswordHash(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(lumora::knxsecurity::IpSecurity::hashUserPassword("secret"));
}
BENCHMARK(ipSecurePasswordHash)->Unit(benchmark::kMillisecond);

} // namespace
