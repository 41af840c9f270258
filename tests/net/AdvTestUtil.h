// Ads for the advertising tests: a shown picture part, billboards, and the formats the display registers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "vexa/core/XTime.h"
#include "vexa/media/XBitmap.h"
#include "vexa/net/XAdv.h"
#include "vexa/net/XAdvFilers.h"

namespace vx::test {

// A part with a picture that clicks through to a web page.
inline void SetPicturePart(TXAdPart& part, const std::string& picture, const std::string& url = {}) {
    part.SetFormat(adfSimpleMap);
    part.URL = url;
    auto* map = static_cast<TXSimpleMapObject*>(part.Content());
    map->DataClass = "TPNGImage";
    map->SetBytes(picture);
    map->Width = 120;
    map->Height = 60;
    map->Hit->SetHit(xhtWeb);
    std::string page = picture;
    std::replace(page.begin(), page.end(), ' ', '-');
    map->Hit->Command = "http://example.org/" + page;
}

inline TXAdItem* AddAd(TXAdCollection& ads, const std::string& name, uint32_t lgId = 0,
                       TXAdCategory category = adcStandard) {
    TXAdItem* ad = ads.Add();
    ad->SetName(name);
    ad->SetLgID(lgId);
    ad->Category = category;
    SetPicturePart(*ad->Part, "picture of " + name);
    ad->ChooseActiveParts();
    return ad;
}

inline TXAdEnvironment EnvOn(int year, int month, int day, uint32_t locale = 9) {
    TXAdEnvironment env;
    env.Now = EncodeDate(year, month, day) + 0.5;
    env.Locale = locale;
    env.ProgramVersion = TXAppVersion::Parse("1.2.0.0");
    env.Random = [](int) { return 0; };
    return env;
}

// The classes, and the two formats the display frames show.
class AdvTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAdvClasses();
        RegisterShownAdFormat(adfSimpleMap);
        RegisterShownAdFormat(adfMap);
        ResetVarAdvIdentity();
    }
};

}  // namespace vx::test
