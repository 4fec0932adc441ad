#pragma once

// The framework's flat dark look: scroll bars, toggles, alerts, bubbles, popup
// menus, combo boxes, sliders, window frames, tabs and table headers, with a
// fixed colour table. Abstract: a concrete look-and-feel decides which font
// manager it makes, and owns it.

#include "gui/framework/ZEKFontManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZEKLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZEKLookAndFeel();
    ~ZEKLookAndFeel() override;

    // Null for a look-and-feel without fonts of its own (PresetBrowserLnF).
    ZEKFontManager* getFontManager() const noexcept { return fontManager.get(); }

    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    juce::ImageEffectFilter* getScrollbarEffect() override { return nullptr; }
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;
    // Rounded where the menu's window can be see-through; without a
    // compositor the window is opaque and its corners would show whatever
    // the server left there (white), so the menu is square.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    // Whether menu windows are opaque here (no compositing window manager).
    static bool menuWindowsAreOpaque();
    // The menu background for either kind of window.
    static void drawMenuBackground (juce::Graphics&, int width, int height, juce::Colour outline, bool opaqueWindow);
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    int getDefaultMenuBarHeight() override { return 12; }
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override { return true; }
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void fillResizableWindowBackground (juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                        juce::ResizableWindow&) override {}
    void drawResizableWindowBorder (juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                    juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void createTabButtonShape (juce::TabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    // Column titles in the label font: JUCE's own is a bold face at half the
    // header's height, in which a short "min" reads "mln".
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 5; }

    // Appends a closed sub-path over (x, y, width, height); each flag curves
    // one corner (top-left, top-right, bottom-left, bottom-right).
    virtual void addRoundedCornerPath (juce::Path&, bool topLeft, bool topRight, bool bottomLeft,
                                       bool bottomRight, float x, float y, float width, float height,
                                       float radius);
    // A gradient edge on the top, right and bottom of a panel.
    virtual void drawPanelBackground (juce::Graphics&, int width, int height);

    // Tests reset private state through this seam (tests/support/gui/GuiTestSeams.h).
    struct TestSeam;

protected:
    virtual void createFontManager() = 0;

    // This look-and-feel's fonts: its own manager, or the default one when it
    // holds none, so a plain label drawn with a font-less variant never
    // dereferences null.
    ZEKFontManager& fonts();

    std::unique_ptr<ZEKFontManager> fontManager;

private:
    // Only the first window of the process gets the short title bar.
    static bool firstTitleBarHeightSet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZEKLookAndFeel)
};
