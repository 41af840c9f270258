// vexa-tool lg build: a language's readable source → a language file (".xlg").
#include <filesystem>

#include "XToolCommon.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/lang/XLgFile.h"
#include "vexa/lang/XLgSource.h"

namespace vx::tool {

int LanguageCommand(const Args& args) {
    if (args.size() != 3 || args[0] != "build") return Usage("lg build SOURCE.txt OUT.xlg");
    const std::string& source = args[1];
    const std::string& out = args[2];
    std::string text;
    if (!ReadFileBytes(source, text)) return FailWithRecord(source, "cannot read the language source");
    TXLgProject project;
    std::string error;
    // Item files are named relative to the source.
    const std::string folder = WithDelimiter(Utf8FromPath(PathFromUtf8(source).parent_path()));
    if (!ParseLanguageSource(text, project, error,
                             PathFromUtf8(source).has_parent_path() ? folder : std::string()))
        return Fail(source, error, errRead);
    if (!SafeSaveObjectToFile(project, FilerOf<TXLgFiler>(), 0, out))
        return FailWithRecord(out, "cannot write the language file");
    return kExitOk;
}

}  // namespace vx::tool
