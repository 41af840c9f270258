// The catalogue requests: where they go on a content server and the parameter lines they post, in order. The
// content server ("vexa-tool serve") answers at the same script paths.
#pragma once

#include <string>
#include <string_view>

#include "vexa/net/XNetParams.h"

namespace vx {

// Script paths, appended to a server's base address.
inline constexpr std::string_view kServerListScript = "/cgi-bin/vexa/servers.cgi";
inline constexpr std::string_view kTocScript = "/cgi-bin/vexa/fototoc.cgi";
inline constexpr std::string_view kEditionsScript = "/cgi-bin/vexa/fotoeditions.cgi";
inline constexpr std::string_view kFotoScript = "/cgi-bin/vexa/ffoto.cgi";
// The content provider's address that the automatic flows check before they fetch anything.
inline constexpr std::string_view kProviderCheckAddress = "http://www.vexa.example/";

// One catalogue request: the job's caption, its script path, the server-list refresh lines and the main
// lines.
struct TXTocRequest {
    std::string Caption;
    std::string Script;
    TXStrings RefreshParams;
    TXStrings MainParams;
};

// "fototoc": "app", "release", "ids", screen, language, version, and "idw" when given.
TXTocRequest MainTocRequest(const TXNetClientInfo& info, const std::string& ids, const std::string& idw = {});
// "fotoeditions": "app", "release", "ids", screen, language, version.
TXTocRequest EditionsTocRequest(const TXNetClientInfo& info, const std::string& ids);
// "fotoeditions": "app", "ids", "test" = "test", screen, language.
TXTocRequest EditionTestRequest(const TXNetClientInfo& info, const std::string& ids);
// "ffoto": "app", "ids", "edids", screen, language.
TXTocRequest EditionFilesRequest(const TXNetClientInfo& info, const std::string& ids,
                                 const std::string& edids);
// "ffoto": "app", "ids", "idw" = the pack wanted, screen, language.
TXTocRequest PackFilesRequest(const TXNetClientInfo& info, const std::string& ids, const std::string& idw);

}  // namespace vx
