/*
 * Builds the table-of-contents and photo requests the client sends. Each request starts from a
 * shared base that holds a caption, a script and refresh parameters naming the application, its
 * release and a CGI name. It then fills its main parameters with the app, the given IDs, and the
 * screen and language, plus fields of its own.
 */
#include "vexa/net/XTocRequests.h"

namespace vx {

namespace {

// The refresh parameters are written only here, so every request carries the same application
// block; only the caption, script and CGI name differ.
TXTocRequest Request(const std::string& caption, std::string_view script, const TXNetClientInfo& info,
                     const std::string& cgi) {
    TXTocRequest r;
    r.Caption = caption;
    r.Script = std::string(script);
    TXPostParamsStringsWriter(r.RefreshParams).WriteApplication(info.App, info.Release, cgi);
    return r;
}

}  // namespace

TXTocRequest MainTocRequest(const TXNetClientInfo& info, const std::string& ids, const std::string& idw) {
    TXTocRequest r = Request("toc", kTocScript, info, "fototoc");
    TXPostParamsStringsWriter w(r.MainParams);
    w.Add("app", info.App).Add("release", info.Release).Add("ids", ids);
    w.WriteScreen(info).WriteLanguage(info).WriteVersion(info);
    // The idw field is left out when empty, unlike PackFilesRequest, which always sends it.
    if (!idw.empty()) w.Add("idw", idw);
    return r;
}

TXTocRequest EditionsTocRequest(const TXNetClientInfo& info, const std::string& ids) {
    TXTocRequest r = Request("editions", kEditionsScript, info, "fotoeditions");
    TXPostParamsStringsWriter w(r.MainParams);
    w.Add("app", info.App).Add("release", info.Release).Add("ids", ids);
    w.WriteScreen(info).WriteLanguage(info).WriteVersion(info);
    return r;
}

TXTocRequest EditionTestRequest(const TXNetClientInfo& info, const std::string& ids) {
    TXTocRequest r = Request("test_editions", kEditionsScript, info, "fotoeditions");
    TXPostParamsStringsWriter w(r.MainParams);
    // Unlike the table-of-contents requests, this one sends no release or version and marks itself
    // with test=test.
    w.Add("app", info.App).Add("ids", ids).Add("test", "test");
    w.WriteScreen(info).WriteLanguage(info);
    return r;
}

TXTocRequest EditionFilesRequest(const TXNetClientInfo& info, const std::string& ids,
                                 const std::string& edids) {
    TXTocRequest r = Request("auto_editions", kFotoScript, info, "ffoto");
    TXPostParamsStringsWriter w(r.MainParams);
    w.Add("app", info.App).Add("ids", ids).Add("edids", edids);
    w.WriteScreen(info).WriteLanguage(info);
    return r;
}

TXTocRequest PackFilesRequest(const TXNetClientInfo& info, const std::string& ids, const std::string& idw) {
    TXTocRequest r = Request("wfp", kFotoScript, info, "ffoto");
    TXPostParamsStringsWriter w(r.MainParams);
    w.Add("app", info.App).Add("ids", ids).Add("idw", idw);
    w.WriteScreen(info).WriteLanguage(info);
    return r;
}

}  // namespace vx
