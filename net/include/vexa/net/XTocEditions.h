// The user's editions: what the edition test expects from the server, which editions to fetch packs for, the
// actions an editions catalogue shows, and the packs still to fetch.
#pragma once

#include <string>

#include "vexa/net/XToc.h"
#include "vexa/settings/XFotoDeskIni.h"

namespace vx {

// Each stored edition as its name, "_" and the "edition" element of its TocData; sorted.
TXStrings ExpectedEditionLines(const TXTocIniCollection& editions);
// The server's edition lines without those that contain "group"; sorted.
TXStrings ServerEditionLines(const TXStrings& lines);
// The names of the stored editions whose "check" action is checked, joined by ";".
std::string CheckedEditionNames(const TXTocIniCollection& editions);
// Adds "check" (a check box, checked as stored), "info" and "read" to every item of an editions catalogue.
void AddEditionActions(TXTocCollection& toc, const TXTocIniCollection& editions, uint32_t lgId = 9);
// Stores an editions catalogue's choices: one stored edition per item (its TocData and the "check" state).
void StoreEditionChoices(const TXTocCollection& toc, TXTocIniCollection& editions);
// The wanted packs without those whose ".wfp" or ".wft" file is in the pictures folder already, and without
// names that are no safe file name; in their order, each once.
TXStrings PendingPacks(const TXStrings& wanted, const std::string& picturesFolder);

}  // namespace vx
