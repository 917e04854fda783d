/*
 * Runs a table of terms through the shared AbbreviationHolder and compares the short forms it
 * returns. Each row of the table becomes a test of its own.
 */
#include "lumora/access/busmonitor/AbbreviationHolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace mek {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct AbbreviationCase
{
    std::string name;
    std::string term;
    std::string expected;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of the struct.
void PrintTo(const AbbreviationCase& c, std::ostream* os)
{
    *os << c.term << " -> " << c.expected;
}

// A term known as a whole goes before its words: KNXIndividualAddress becomes IndAddr, while
// KNXIndividualAddresses is split at its capitals and keeps the prefix, KNXIndAddr. Words that are
// not known stay unchanged, and case matters: Control is shortened, control is not.
const AbbreviationCase CASES[] = {
    {"wholeFrameName", "RestartType1", "Restart1"},
    {"noWordMatches", "RestartType2", "RestartType2"},
    {"wholeWordWithDigit", "Descriptor1", "Desc1"},
    {"wordsWithDigit", "DeviceDescriptor1", "DevDesc1"},
    {"wholeProperty", "KNXIndividualAddress", "IndAddr"},
    {"capitalsSplit", "KNXIndividualAddresses", "KNXIndAddr"},
    {"blanksStayWithWords", "Interface Object Name", "Interface Object Name"},
    {"propertyWithoutBlanks", "InterfaceObjectName", "ObjName"},
    {"caseSensitive", "control", "control"},
    {"singleWord", "Control", "Ctrl"},
    {"empty", "", ""},
    {"frameWords", "DeviceDescriptorRead", "DevDescRead"},
    {"groupValueRead", "GroupValueRead", "GrpValRead"},
    {"memoryExt", "MemoryExtReadResponse", "MemExtReadResp"},
    {"serialNumber", "IndividualAddressSerialNumberRead", "IndAddrSerNoRead"},
    {"secondWordSet", "ApplicationProgramVersion", "AppProgVer"},
    {"unknownWordKept", "DestinationAddressType", "DestinationAddrType"},
    {"secureApduStays", "SecureApdu", "SecureApdu"},
    {"additionalInfoType", "Busmonitor Status", "Busmon"},
    {"lastPair", "RFDiagnoseProbe", "RfDiagProbe"},
};

class AbbreviationTest : public ::testing::TestWithParam<AbbreviationCase>
{
};

TEST_P(AbbreviationTest, shortensAsTheTableSays)
{
    EXPECT_EQ(GetParam().expected, AbbreviationHolder::instance().getAbbreviation(GetParam().term));
}

// Names the tests after the rows instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Table, AbbreviationTest, ::testing::ValuesIn(CASES),
    [](const ::testing::TestParamInfo<AbbreviationCase>& info) { return info.param.name; });

} // namespace
} // namespace mek
