#include "gui/framework/OrvaneFontManager.h"

#include "gui/framework/ZEKLookAndFeel.h"

#include <BinaryData.h>

namespace
{
juce::Font fontFrom (const char* data, int size)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
}

// The fallback manager for widgets drawn before (or without) a product
// look-and-feel; released before JUCE shuts down.
struct FallbackFontManager : public juce::DeletedAtShutdown
{
    ~FallbackFontManager() override { instance = nullptr; }
    OrvaneFontManager manager;
    static inline FallbackFontManager* instance = nullptr;
};
}

OrvaneFontManager::OrvaneFontManager()
    : bookFont (fontFrom (BinaryData::fontBook_otf, BinaryData::fontBook_otfSize)),
      mediumFont (fontFrom (BinaryData::fontMedium_otf, BinaryData::fontMedium_otfSize)),
      boldFont (fontFrom (BinaryData::fontBold_otf, BinaryData::fontBold_otfSize))
{
    // A second typeface object on the same file, as the later getters use it.
    mediumFont2 = fontFrom (BinaryData::fontMedium_otf, BinaryData::fontMedium_otfSize);
}

juce::Font OrvaneFontManager::make (const juce::Font& member, float height)
{
    juce::Font f (member);
    if (f.getHeight() != height)
        f.setHeight (height);
    f.setExtraKerningFactor (0.03f);
    return f;
}

ZEKFontManager& getDefaultFontManager()
{
    if (auto* lnf = dynamic_cast<ZEKLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        if (auto* manager = lnf->getFontManager())
            return *manager;

    if (FallbackFontManager::instance == nullptr)
        FallbackFontManager::instance = new FallbackFontManager();
    return FallbackFontManager::instance->manager;
}
