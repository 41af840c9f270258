// vexa-tool container dump | extract | compact
#include <cstdlib>

#include "XJson.h"
#include "XToolCommon.h"
#include "vexa/core/XErrors.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XQStream.h"

namespace vx::tool {

namespace {

// Only 1 to 9 decimal digits are accepted, so atoi cannot overflow an int, and signs, spaces and
// empty text are refused; '007' yields 7.
bool ParseIndex(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::atoi(text.c_str());
    return true;
}

int Dump(const std::string& file) {
    TXQStream q;
    if (!q.OpenFile(qfReadable, file)) return FailWithRecord(file, "cannot read the container");
    // The code is read right after the open, because an open that succeeds can still leave
    // errNoEndRecord recorded.
    const int code = GetErrorCode();
    TXJson j;
    TXJson& identity = j["identity"];
    identity["type"] = q.Identity.type;
    identity["app_id"] = q.Identity.appId;
    identity["app_version"] = q.Identity.appVersion;
    identity["extra1"] = q.Identity.extra1;
    identity["extra2"] = q.Identity.extra2;
    identity["name"] = q.Identity.name;
    // Only errNoEndRecord is shown in the output; any other recorded code is written as 0.
    j["code"] = code == errNoEndRecord ? code : 0;
    // groups is a reference into j, so each group pushed below lands in the printed document.
    TXJson& groups = j["groups"] = TXJson::array();
    for (int g = 0; g < q.GroupCount(); ++g) {
        const TXRGroupObject& group = *q.Group(g);
        TXJson jg;
        jg["id"] = group.Id;
        jg["name"] = group.Name;
        jg["deleted"] = group.Deleted;
        jg["headers"] = TXJson::array();
        for (const auto& h : group.Headers) {
            TXJson jh;
            jh["version"] = h->Version;
            jh["valid"] = h->Valid;
            jh["deleted"] = h->Deleted;
            jh["items"] = TXJson::array();
            for (const TXRResRec& e : h->Entries) {
                TXJson item;
                item["id"] = e.id;
                item["size"] = e.size;
                item["crc"] = e.crc;
                jh["items"].push_back(std::move(item));
            }
            jg["headers"].push_back(std::move(jh));
        }
        groups.push_back(std::move(jg));
    }
    WriteStdout(JsonText(j) + "\n");
    return kExitOk;
}

int Extract(const std::string& file, const std::string& groupName, const std::string& headerText,
            const std::string& itemText) {
    int h = 0, k = 0;
    // Both indexes are checked before the file is opened, so a bad index is a usage error with
    // exit status 2 and the file is never read.
    if (!ParseIndex(headerText, h) || !ParseIndex(itemText, k))
        return Usage("HEADER and ITEM must be 0-based indexes");
    TXQStream q;
    if (!q.OpenFile(qfReadable, file)) return FailWithRecord(file, "cannot read the container");
    TXRGroupObject* g = q.FindGroup(groupName);
    if (!g) return Fail(file, "no group named \"" + groupName + "\"", errRead);
    // A null header is reported together with the group's header count.
    TXRHeaderObject* header = g->Header(h);
    if (!header)
        return Fail(file,
                    "group \"" + groupName + "\" has " + std::to_string(g->HeaderCount()) +
                        " headers, no header " + headerText,
                    errRead);
    // ParseIndex never yields a negative k, so only the upper bound needs a check.
    if (k >= header->Count())
        return Fail(file,
                    "header " + headerText + " has " + std::to_string(header->Count()) + " items, no item " +
                        itemText,
                    errRead);
    // Bounds are checked before validity, so a damaged header still reports an out-of-range item
    // first.
    if (!header->Valid)
        return Fail(file, "header " + headerText + " is damaged (its entry table fails its checksum)",
                    errWrongTag);
    std::string bytes;
    if (!q.ReadItem(*header, k, bytes)) return FailWithRecord(file, "cannot read item " + itemText);
    if (!WriteStdout(bytes)) return Fail("stdout", "cannot write the item", errWrite);
    return kExitOk;
}

int Compact(const std::string& in, const std::string& out) {
    // The output location is checked before the input is read, so a bad OUT fails without opening
    // IN.
    if (int status = CheckOutputFile(out); status >= 0) return status;
    TXQStream q;
    if (!q.OpenFile(qfReadable, in)) return FailWithRecord(in, "cannot read the container");
    TXMemoryStream compacted;
    // The container is compacted into memory, and the input is closed before the output is
    // written.
    if (!q.Compact(compacted)) return FailWithRecord(in, "cannot compact the container");
    q.Close();
    if (!SafeWriteFile(out, compacted.Bytes()))
        return FailWithRecord(out, "cannot write the compacted container");
    return kExitOk;
}

}  // namespace

int ContainerCommand(const Args& args) {
    // Each subcommand needs its exact argument count; anything else prints the usage line.
    const std::string sub = args.empty() ? std::string() : args[0];
    if (sub == "dump" && args.size() == 2) return Dump(args[1]);
    if (sub == "extract" && args.size() == 5) return Extract(args[1], args[2], args[3], args[4]);
    if (sub == "compact" && args.size() == 3) return Compact(args[1], args[2]);
    return Usage("usage: vexa-tool container dump FILE | extract FILE GROUP HEADER ITEM | compact IN OUT");
}

}  // namespace vx::tool
