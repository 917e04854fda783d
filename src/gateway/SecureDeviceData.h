#ifndef Solvane_Gateway_SecureDeviceData_INCLUDED
#define Solvane_Gateway_SecureDeviceData_INCLUDED

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

/// One secure EnOcean device that the gateway knows: EnOcean id, security
/// level format (SLF), rolling code and key. Held by shared pointer; the
/// members are plain data that only the entry's creator writes directly;
/// assign and snapshot take the entry's lock, so a copy between entries
/// shared by two models is never seen half done.
struct SecureDeviceData
{
    using Ptr = std::shared_ptr<SecureDeviceData>;

    std::vector<uint8_t> enoId;
    uint8_t slf = 0;
    std::vector<uint8_t> rlc;
    std::vector<uint8_t> key;

    SecureDeviceData() = default;
    SecureDeviceData(const SecureDeviceData& other);
    SecureDeviceData& operator=(const SecureDeviceData&) = delete;

    /// Copies enoId, slf, rlc and key of other (read under its lock); no signal.
    void assign(const Ptr& other);
    /// A consistent copy of the four members.
    SecureDeviceData snapshot() const;

    bool operator==(const SecureDeviceData& other) const;

private:
    mutable std::recursive_mutex _mutex;
};

#endif
