/*
 * Shortens KNX terms by looking them up in a fixed table, first as a whole and then word by word.
 * The constant array is copied into a map when the single holder is created, and getAbbreviation
 * only reads that map. A term or word that the table lacks passes through unchanged, so a lookup
 * has no failure result. New short forms need only a new array entry, provided the key can be
 * reached by one of the two lookups.
 */
#include "lumora/access/busmonitor/AbbreviationHolder.h"

#include <memory>
#include <mutex>
#include <utility>

namespace mek {

namespace {

// Term and short form: whole frame names, field labels, additional-info type
// texts, single words, property names without blanks, more single words.
const std::pair<const char*, const char*> ABBREVIATIONS[] = {
    {"GroupValueWriteShort", "GrpValWrite"},
    {"GroupValueResponseShort", "GrpValResp"},
    {"DomainAddressResponsePl", "DomAddrResp"},
    {"DomainAddressWritePl", "DomAddrWrite"},
    {"DomainAddressResponseRf", "DomAddrResp"},
    {"DomainAddressWriteRf", "DomAddrWrite"},
    {"DomainAddressSelectiveType0Read", "DomAddrSelRead"},
    {"DomainAddressSelectiveType1Read", "DomAddrSelRead"},
    {"DomainAddressSerialNumberResponsePl", "DomAddrSerResp"},
    {"DomainAddressSerialNumberWritePl", "DomAddrSerWrite"},
    {"DomainAddressSerialNumberResponseRf", "DomAddrSerResp"},
    {"DomainAddressSerialNumberWriteRf", "DomAddrSerWrite"},
    {"RestartType0", "Restart0"},
    {"RestartType1", "Restart1"},
    {"RestartType1Response", "Restart1Resp"},
    {"FunctionPropertyStateResponse_Negative", "FuncPropStateResp"},
    {"NrOfElem", "No"},
    {"PropertyId", "PID"},
    {"Pid", "PID"},
    {"ReadCount", "RdCnt"},
    {"InterfaceObjectType", "ObjType"},
    {"ObjectInstance", "ObjInst"},
    {"EraseCode", "Erase"},
    {"ErrorCode", "Error"},
    {"ProcessTime", "Process"},
    {"WriteEnabled", "WrEnab"},
    {"MaxNrOfElem", "MaxNo"},
    {"ReadLevelAccess", "ReadAcc"},
    {"WriteLevelAccess", "WriteAcc"},
    {"PL Info", "PL"},
    {"RF Info", "RF"},
    {"Busmonitor Status", "Busmon"},
    {"Relative Timestamp", "RelTimestamp"},
    {"Time Delay", "TimeDelay"},
    {"Extended Relative Timestamp", "ExtRelTimestamp"},
    {"Address", "Addr"},
    {"Authorize", "Auth"},
    {"Channel", "Ch"},
    {"Control", "Ctrl"},
    {"Description", "Desc"},
    {"Descriptor", "Desc"},
    {"Device", "Dev"},
    {"Domain", "Dom"},
    {"Firmware", "Firmw"},
    {"Function", "Func"},
    {"Group", "Grp"},
    {"Index", "Idx"},
    {"Individual", "Ind"},
    {"Manufacturer", "Manuf"},
    {"Memory", "Mem"},
    {"Message", "Msg"},
    {"Network", "Nw"},
    {"Number", "No"},
    {"Numeration", "Num"},
    {"Object", "Obj"},
    {"Parameter", "Param"},
    {"Property", "Prop"},
    {"Reserved", "Resv"},
    {"Response", "Resp"},
    {"RestartType", "Type"},
    {"Selective", "Sel"},
    {"Serial", "Ser"},
    {"Start", "Strt"},
    {"User", "Usr"},
    {"Value", "Val"},
    {"InterfaceObjectName", "ObjName"},
    {"InterfaceObjectList", "ObjList"},
    {"PollgroupSettings", "Poll"},
    {"MemoryControlTable", "MCB"},
    {"ErrorFlags", "ErrFlags"},
    {"MaxRetryCount", "MaxRetry"},
    {"MaxAPDULength", "MaxApdu"},
    {"MaxOutAPDULength", "MaxOutApdu"},
    {"PL110Parameters", "PL110Param"},
    {"PushButtonConfigLinkServices", "PbConf"},
    {"BiBatReceiveBlockTable", "BiBatRcvTab"},
    {"BiBatRandomPauseTable", "BiBatPauseTab"},
    {"BiBatReceiveBlockNumber", "BiBatRcvNo"},
    {"BiBatMasterIndividualAddress", "BiBatIndAddr"},
    {"BiBatRetransmitterNumber", "BiBatRetNo"},
    {"HardwareType", "HwTyp"},
    {"Tel.ratelimittimebase", "TelLimitBase"},
    {"Tel.ratelimitnumber", "TelLimitNo"},
    {"MediumStatus", "Status"},
    {"RoutingTableControl", "RoutTabCtrl"},
    {"L2CouplerType", "CoupType"},
    {"FilterTableUse", "FilterTabUse"},
    {"PLSystemBroadcastroutingenable", "PlSysBroadRout"},
    {"RFSystemBroadcastroutingenable", "RfSysBroadRout"},
    {"ConfigurationforLTEframes", "ConfigLte"},
    {"LTEAddressRoutingTableObject", "LteRoutTab"},
    {"cEMIServerLinkLayerTransparencyControl", "TranspMode"},
    {"BiBatNextBlock", "BiBatBlock"},
    {"RFCommunicationMode", "SelRfComMode"},
    {"SupportedRFCommunicationModes", "SupRfComMode"},
    {"RFFilteringModeSelection", "SelRfFilterMode"},
    {"SupportedRFFilteringModes", "SupRfFilterMode"},
    {"ProjectInstallationIdentification", "ProjId"},
    {"KNXIndividualAddress", "IndAddr"},
    {"IPCapabilities", "IpCapsSupp"},
    {"DHCP/BootPServer", "DhcpServ"},
    {"SystemSetupMulticastAddress", "SetupMulticAddr"},
    {"RoutingMulticastAddress", "RoutMulticAddr"},
    {"TimeToLive", "TTL"},
    {"KNXnet/IPDeviceCapabilities", "IpDevCaps"},
    {"KNXnet/IPDeviceState", "IpDevState"},
    {"KNXnet/IPRoutingCapabilities", "IpRoutCaps"},
    {"PriorityFIFOEnabled", "PrioFifoEn"},
    {"QueueOverflowtoIP", "OFlowToIp"},
    {"QueueOverflowtoKNX", "OFlowToKnx"},
    {"TelegramsTransmittedtoIP", "TelsToIp"},
    {"TelegramsTransmittedtoKNX", "TelsToKnx"},
    {"RoutingBusyWaitTime", "RoutBusyTime"},
    {"RFRetransmitterFlag", "RfRetr"},
    {"BidirectionalModeTime-out", "RfTimeout"},
    {"RFDiagnoseSourceAddressFilterTable", "RfDiagSrcFilter"},
    {"RFDiagnoseQualityTable", "RfDiagQuality"},
    {"RFDiagnoseProbe", "RfDiagProbe"},
    {"Application", "App"},
    {"Availability", "Avail"},
    {"Additional", "Add"},
    {"Addresses", "Addr"},
    {"Adjustable", "Adj"},
    {"Assignment", "Ass"},
    {"Current", "Curr"},
    {"Command", "Cmd"},
    {"Connection", "Con"},
    {"Communication", "Com"},
    {"Download", "Down"},
    {"Descriptor1", "Desc1"},
    {"Counter", "Count"},
    {"Coupler", "Coup"},
    {"Functional", "Func"},
    {"Information", "Info"},
    {"Identifier", "Id"},
    {"Identification", "Id"},
    {"Localisation", "Local"},
    {"Management", "Mgmt"},
    {"Method", "Meth"},
    {"Reference", "Ref"},
    {"RF", "Rf"},
    {"Routing", "Rout"},
    {"Router", "Rout"},
    {"Revision", "Rev"},
    {"Product", "Prod"},
    {"Program", "Prog"},
    {"Programming", "Prog"},
    {"Service", "Serv"},
    {"Services", "Serv"},
    {"Subnetwork", "SubNet"},
    {"Subnet", "Sub"},
    {"Supported", "Supp"},
    {"Version", "Ver"},
};

bool isUpper(char c)
{
    // A plain ASCII range test that does not depend on the locale. Bytes outside ASCII, such as
    // those of UTF-8 letters, do not count as upper case, so a multi-byte character is not cut in
    // two.
    return c >= 'A' && c <= 'Z';
}

} // namespace

AbbreviationHolder& AbbreviationHolder::instance()
{
    // The lock is taken on every call, because the test for an existing holder and its creation
    // must be one step; otherwise two threads could each create one. The returned reference
    // outlives the lock, as nothing replaces the holder before the statics are destroyed.
    static std::mutex mutex;
    static std::unique_ptr<AbbreviationHolder> holder;
    std::lock_guard<std::mutex> lock(mutex);
    // Uses new directly because the constructor is private and std::make_unique could not reach
    // it.
    if (!holder)
        holder.reset(new AbbreviationHolder());
    return *holder;
}

AbbreviationHolder::AbbreviationHolder()
{
    // emplace keeps an existing key, so if a term were listed twice, the first entry would win.
    // Apart from that the order of the array has no effect, since lookups go through the sorted
    // map.
    for (const auto& entry : ABBREVIATIONS)
        _abbreviations.emplace(entry.first, entry.second);
}

AbbreviationHolder::~AbbreviationHolder() = default;

std::string AbbreviationHolder::getAbbreviation(const std::string& term) const
{
    // The whole term goes first because its entry may differ from what its words would give:
    // "GroupValueWriteShort" becomes "GrpValWrite" here, while word by word it would end up as
    // "GrpValWriteShort".
    const auto whole = _abbreviations.find(term);
    if (whole != _abbreviations.end())
        return whole->second;
    std::string result;
    std::size_t start = 0;
    while (start < term.size())
    {
        // Starting one past the first character makes every word at least one character long, so
        // the loop always advances, and it lets a term begin with a lower-case letter.
        // "GroupValueRead" splits into "Group", "Value" and "Read" and gives "GrpValRead", as
        // "Read" has no entry of its own.
        std::size_t end = start + 1;
        // Every capital starts a new word, while digits and blanks stay with the word before them.
        // "RF" inside a longer term is therefore seen as "R" and "F", and a key with several
        // capitals can match only as a whole term. "Descriptor1", with its single capital, also
        // matches as a word.
        while (end < term.size() && !isUpper(term[end]))
            ++end;
        const std::string word = term.substr(start, end - start);
        const auto found = _abbreviations.find(word);
        result += found != _abbreviations.end() ? found->second : word;
        start = end;
    }
    return result;
}

} // namespace mek
