// Native tests of Form1's layout table, its scaling to pixels and the volume label text.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/app_texts.h"
#include "config_window/form1_layout.h"
#include "config_window/form1_rules.h"

namespace halvorine {
namespace {

// Compares the tables that describe Form1, and the small rules beside them, with worked-out
// values; no window is created here. Positions go from twips through ControlPixelRect or
// LinePixelRect to pixels at a given dpi, and are then held against fixed pixels, the client area
// or the enclosing group box. Other tests tie the tables to each other: control to row, tab order
// to table, setting to control. No test leaves state for another, so their order does not matter.
// Narrow cuts each wide character down to one char and only labels failures.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

TEST(TwipsToPixels, RoundsToNearestPixel) {
  struct Case {
    int twips, dpi, pixels;
  };
  // The result is twips * dpi / 1440, rounded: at 96 dpi, 7 twips give 0.47 and so 0, while 8 give
  // 0.53 and so 1. Exact halves go up: 1785 twips at 144 dpi are 178.5 and must give 179, where
  // rounding halves to even would give 178. Negative values round by magnitude: -8 gives -1, where
  // adding a half and truncating would give 0.
  const Case cases[] = {
      {15, 96, 1},      {7065, 96, 471},  {5760, 96, 384},  {0, 144, 0},
      {7, 96, 0},       {8, 96, 1},       {2355, 144, 236}, {1785, 144, 179},
      {1440, 120, 120}, {6975, 192, 930}, {-15, 96, -1},    {-8, 96, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.twips) + " twips at " + std::to_string(c.dpi) + " dpi");
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels);
  }
}

// Client pixels at 96 dpi, worked out by hand from the twips (15 per pixel), group boxes added.
TEST(Form1Layout, ControlsAt96DpiSitOnTheirPixels) {
  struct Case {
    Form1Control control;
    int left, top, width, height;
  };
  using enum Form1Control;
  const Case cases[] = {
      {StoryFrame, 8, 8, 289, 129},       {StoryLabel, 24, 32, 257, 97},
      {Picture, 304, 16, 157, 119},       {VideoFrame, 8, 144, 145, 73},
      {VideoList, 16, 160, 129, 21},      {DesktopBox, 16, 192, 121, 17},
      {SettingsFrame, 160, 144, 297, 73}, {SoundsBox, 168, 168, 97, 17},
      {CommentsBox, 264, 168, 81, 17},    {BlurBox, 368, 168, 81, 17},
      {FpsBox, 168, 192, 97, 17},         {LowCpuBox, 264, 192, 97, 17},
      {AntialiasBox, 368, 192, 81, 17},   {SoundFrame, 8, 224, 449, 41},
      {VolumeLabel, 16, 240, 137, 17},    {VolumeBar, 160, 240, 281, 17},
      {NoticeLabel, 8, 272, 449, 33},     {LoadDefaultsButton, 8, 352, 113, 25},
      {OkButton, 200, 352, 121, 25},      {CancelButton, 336, 352, 121, 25},
  };
  // A control added to the table without a row here stops the test instead of going unchecked.
  ASSERT_EQ(std::size(cases), kForm1Controls.size());
  for (const Case& c : cases) {
    const ControlLayout& control = Layout(c.control);
    SCOPED_TRACE(Narrow(control.name));
    // The cases hold sizes but PixelRect holds edges, with right and bottom one past the last
    // pixel: StoryLabel at 24, 32 with size 257 by 97 must give {24, 32, 281, 129}.
    EXPECT_EQ(ControlPixelRect(control, 96),
              (PixelRect{c.left, c.top, c.left + c.width, c.top + c.height}));
  }
}

// A control that fits at 96 dpi can still be pushed over an edge by rounding at a scale such as
// 120 or 144, so the same limits are tried at several.
TEST(Form1Layout, EverythingFitsTheClientAreaAtAnyDpi) {
  for (int dpi : {96, 120, 144, 168, 192, 288}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    const int width = TwipsToPixels(kForm1ClientWidthTwips, dpi);
    const int height = TwipsToPixels(kForm1ClientHeightTwips, dpi);
    for (const ControlLayout& control : kForm1Controls) {
      SCOPED_TRACE(Narrow(control.name));
      const PixelRect rect = ControlPixelRect(control, dpi);
      EXPECT_GE(rect.left, 0);
      EXPECT_GE(rect.top, 0);
      EXPECT_LE(rect.right, width);
      EXPECT_LE(rect.bottom, height);
      // Fails for a control whose scaled size comes to nothing or whose edges are swapped.
      EXPECT_LT(rect.left, rect.right);
      EXPECT_LT(rect.top, rect.bottom);
      // The comparisons with the group box are strict, unlike those with the client area: a
      // control may touch the window's edge but must leave at least one pixel of its frame on each
      // side.
      if (control.container) {
        const ControlLayout& frame = Layout(*control.container);
        EXPECT_EQ(frame.kind, ControlKind::Frame);
        const PixelRect outer = ControlPixelRect(frame, dpi);
        EXPECT_GT(rect.left, outer.left);
        EXPECT_GT(rect.top, outer.top);
        EXPECT_LT(rect.right, outer.right);
        EXPECT_LT(rect.bottom, outer.bottom);
      }
    }
    for (const LineLayout& line : kForm1Lines) {
      const PixelRect rect = LinePixelRect(line, dpi);
      EXPECT_GE(rect.left, 0);
      EXPECT_LE(rect.right, width);
      // 5280 twips are 352 pixels at 96 dpi, the top of the push buttons in the cases above. The
      // bottom edge is exclusive, so a line may end exactly there. When the buttons move, this
      // number has to move with them.
      EXPECT_LE(rect.bottom, TwipsToPixels(5280, dpi));  // above the push buttons
    }
  }
}

TEST(Form1Layout, PictureInsideFitsTheIllustrationAt96Dpi) {
  const PixelRect box = ControlPixelRect(Layout(Form1Control::Picture), 96);
  // The border comes off twice in each direction: 157 - 4 leaves 153 and 119 - 4 leaves 115, so
  // resizing the control means the illustration no longer fits exactly.
  constexpr int kBorder = 2;  // sunken client edge on each side
  EXPECT_EQ(box.right - box.left - 2 * kBorder, 153);
  EXPECT_EQ(box.bottom - box.top - 2 * kBorder, 115);
}

TEST(Form1Layout, SeparatorIsEtchedAt96Dpi) {
  const PixelRect dark = LinePixelRect(kForm1Lines[0], 96);
  const PixelRect light = LinePixelRect(kForm1Lines[1], 96);
  EXPECT_EQ(dark, (PixelRect{8, 343, 464, 345}));
  EXPECT_EQ(light, (PixelRect{9, 344, 465, 345}));
}

TEST(Form1Layout, SeparatorKeepsOneDarkAndOneLightBandWhenScaled) {
  for (int dpi : {96, 120, 144, 192, 288}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    const PixelRect dark = LinePixelRect(kForm1Lines[0], dpi);
    const PixelRect light = LinePixelRect(kForm1Lines[1], dpi);
    // A shared bottom edge keeps a strip of dark from showing below the light after rounding. The
    // dark left uncovered is then the difference of the two tops, which must equal the light's own
    // height.
    EXPECT_EQ(light.bottom, dark.bottom);
    EXPECT_EQ(light.top - dark.top, light.bottom - light.top);  // as much dark shows as light
    EXPECT_GT(light.left, dark.left);
    EXPECT_GT(light.right, dark.right);
  }
}

TEST(Form1Layout, TableIsIndexedByTheControls) {
  for (size_t i = 0; i < kForm1Controls.size(); ++i) {
    // An enumerator's value must be its row's position, so a control inserted into the enum has to
    // go into the table at the same place.
    EXPECT_EQ(static_cast<size_t>(kForm1Controls[i].control), i) << Narrow(kForm1Controls[i].name);
  }
}

TEST(Form1Layout, TabOrderListsEveryControlOnce) {
  std::set<Form1Control> inTable;
  for (const ControlLayout& control : kForm1Controls) inTable.insert(control.control);
  const std::set<Form1Control> inOrder(kForm1TabOrder.begin(), kForm1TabOrder.end());
  // A set drops repeats, so equal sizes mean that no control is listed twice; the comparison after
  // it finds one that is missing.
  EXPECT_EQ(inOrder.size(), kForm1TabOrder.size());
  EXPECT_EQ(inOrder, inTable);
}

TEST(Form1Layout, FocusableControlsFollowTheFocusOrder) {
  std::vector<std::wstring_view> focusable;
  for (Form1Control control : kForm1TabOrder) {
    const ControlLayout& layout = Layout(control);
    // Frames and labels take no focus, which leaves 13 of the 20 controls. They stay in the tab
    // order itself, as the test before this one requires.
    if (layout.kind != ControlKind::Frame && layout.kind != ControlKind::Label) {
      focusable.push_back(layout.name);
    }
  }
  // This order does not follow the screen: the three push buttons come before the volume bar, and
  // the comments, blur and antialias boxes come last.
  const std::vector<std::wstring_view> expected = {
      L"Picture1",    L"cmbVideo", L"chkDesktop", L"chkSFX",   L"chkFPS",
      L"chkLowCPU",   L"Command3", L"Command4",   L"Command5", L"HS1",
      L"chkComments", L"chkBlur",  L"chkAA"};
  EXPECT_EQ(focusable, expected);
}

TEST(Form1Layout, IdsAreDistinctAndOkAndCancelAreTheDialogOnes) {
  std::set<int> ids;
  for (const ControlLayout& control : kForm1Controls) {
    SCOPED_TRACE(Narrow(control.name));
    // The second member of insert's result is false when the id is already in the set, so a
    // repeated id fails at its second owner.
    EXPECT_TRUE(ids.insert(control.id).second);
    EXPECT_GT(control.id, 0);
  }
  EXPECT_EQ(Layout(Form1Control::OkButton).id, kIdOk);
  EXPECT_EQ(Layout(Form1Control::CancelButton).id, kIdCancel);
  EXPECT_NE(Layout(Form1Control::OkButton).flags & kFlagDefaultButton, 0u);
}

// Each setting names the control that shows it: a control of the window, of the setting's kind,
// and one no other setting names.
TEST(Form1Layout, EachSettingIsShownByAControlOfItsOwnKind) {
  const std::vector<std::pair<std::wstring_view, Form1Control>> expected = {
      {L"UseDesktopSettings", Form1Control::DesktopBox},
      {L"VideoMode", Form1Control::VideoList},
      {L"SFX", Form1Control::SoundsBox},
      {L"Comments", Form1Control::CommentsBox},
      {L"Blur", Form1Control::BlurBox},
      {L"LowCPUusage", Form1Control::LowCpuBox},
      {L"ShowFPS", Form1Control::FpsBox},
      {L"Volume", Form1Control::VolumeBar},
      {L"Antialias", Form1Control::AntialiasBox},
  };
  // Stops before the loop can index past the end of the expected list. The order counts too,
  // because settings are compared by position.
  ASSERT_EQ(kSettingFields.size(), expected.size());
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    const SettingField& field = kSettingFields[i];
    SCOPED_TRACE(Narrow(field.valueName));
    const std::optional<Form1Control> control = ControlNamed(field.control);
    // Must stop the test here, since the lines below dereference the optional.
    ASSERT_TRUE(control.has_value()) << Narrow(field.control) << " is no control of the window";
    EXPECT_EQ(field.valueName, expected[i].first);
    EXPECT_EQ(*control, expected[i].second);
    const ControlKind kind = Layout(*control).kind;
    // There is no default case, so a field kind added later gets no check of its control until it
    // has a case here.
    switch (field.kind) {
      case FieldKind::CheckBox:
        EXPECT_EQ(kind, ControlKind::CheckBox);
        break;
      case FieldKind::VideoMode:
        EXPECT_EQ(kind, ControlKind::DropDownList);
        break;
      case FieldKind::Volume:
        EXPECT_EQ(kind, ControlKind::HScrollBar);
        break;
    }
  }
  EXPECT_EQ(ControlNamed(L"chkNothing"), std::nullopt);
}

TEST(Form1Texts, StoryIsSevenPiecesJoinedByDoubleQuotes) {
  const std::wstring_view pieces[] = {
      L"Before you the greatest achievement of human idea - the orbital machine of time! From the "
      L"future (in scientific classification - ",
      L" Halvorine ",
      L") there arrives the Capsule. You can ask to it a question demanding the simple answer ",
      L"Yes",
      L" or ",
      L"No",
      L". It, having made travel to the future and back, will answer your question."};
  std::wstring joined;
  for (std::wstring_view piece : pieces) {
    // The quote goes before each piece but the first, six in all, so the text reads:
    // classification - " Halvorine ") there arrives.
    if (!joined.empty()) joined += L'"';
    joined += piece;
  }
  EXPECT_EQ(Layout(Form1Control::StoryLabel).text, joined);
}

TEST(Form1Texts, NoticeHasTheProductNameOnItsFirstLine) {
  const std::wstring_view notice = Layout(Form1Control::NoticeLabel).text;
  const size_t lineEnd = notice.find(L"\r\n");
  ASSERT_NE(lineEnd, std::wstring_view::npos);
  EXPECT_EQ(notice.substr(0, lineEnd), L"Halvorine Screensaver");
  // The search resumes past the two characters of the first line break; finding nothing means the
  // notice has exactly two lines.
  EXPECT_EQ(notice.find(L"\r\n", lineEnd + 2), std::wstring_view::npos);
}

TEST(Form1Rules, VolumeLabelShowsTenTimesTheValue) {
  const std::pair<int, const wchar_t*> cases[] = {{0, L"Volume [0%]"},
                                                  {1, L"Volume [10%]"},
                                                  {3, L"Volume [30%]"},
                                                  {7, L"Volume [70%]"},
                                                  {10, L"Volume [100%]"}};
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(VolumeLabelText(value), text);
  }
}

TEST(Form1Rules, VideoListIsOffWhileTheDesktopBoxIsCheckedOrAPolicySetsTheMode) {
  // Either reason alone switches the list off. The second argument, the policy, counts as false
  // when left out.
  EXPECT_TRUE(VideoListEnabled(0));
  EXPECT_FALSE(VideoListEnabled(1));
  EXPECT_FALSE(VideoListEnabled(0, true));
  EXPECT_FALSE(VideoListEnabled(1, true));
}

TEST(Form1Rules, LoadDefaultsKeepsWhatLockedSettingsShow) {
  // A field's check can tell kept from reset only when its value here differs from its default, so
  // a changed default may need a changed value here.
  SettingsRecord shown;
  shown.useDesktop = 1;
  shown.videoIndex = 4;
  shown.sfx = 0;
  shown.comments = 0;
  shown.blur = 1;
  shown.lowCpu = 1;
  shown.fps = 0;
  shown.volume = 3;
  shown.antialias = 1;
  EXPECT_EQ(DefaultsKeepingLocked(shown, {}), DefaultRecord());
  LockedFields all;
  all.fill(true);
  EXPECT_EQ(DefaultsKeepingLocked(shown, all), shown);
  // Each setting alone: only that one keeps what it shows.
  for (size_t i = 0; i < kSettingFields.size(); ++i) {
    SCOPED_TRACE(
        std::string(kSettingFields[i].valueName.begin(), kSettingFields[i].valueName.end()));
    // The braces clear every flag first, so that only the one set next is locked.
    LockedFields one{};
    one[i] = true;
    SettingsRecord expected = DefaultRecord();
    // The member pointer picks the same field in both records: locking one setting keeps its shown
    // value and lets the other eight go to their defaults.
    expected.*kSettingFields[i].member = shown.*kSettingFields[i].member;
    EXPECT_EQ(DefaultsKeepingLocked(shown, one), expected);
  }
}

TEST(Form1Rules, VolumeBarStepsByOneAndStaysInRange) {
  using enum VolumeScroll;
  struct Case {
    int value;
    VolumeScroll action;
    int thumb;
    VolumeBarState after;
  };
  // The result holds the value first and the shown position second. They part only during
  // ThumbTrack: from 8 with the thumb at 2 the bar shows 2 but the value stays 8, and
  // ThumbPosition then makes it 2. Thumb positions are clamped, 14 to 10 and -3 to 0. Page steps
  // move by one like line steps, and EndScroll ignores the thumb it is given.
  const Case cases[] = {
      {5, LineLeft, 0, {4, 4}},    {5, LineRight, 0, {6, 6}},     {5, PageLeft, 0, {4, 4}},
      {5, PageRight, 0, {6, 6}},   {0, LineLeft, 0, {0, 0}},      {10, LineRight, 0, {10, 10}},
      {0, PageLeft, 0, {0, 0}},    {10, PageRight, 0, {10, 10}},  {7, ToMinimum, 0, {0, 0}},
      {3, ToMaximum, 0, {10, 10}}, {8, ThumbTrack, 2, {8, 2}},    {8, ThumbTrack, 14, {8, 10}},
      {8, ThumbTrack, -3, {8, 0}}, {8, ThumbPosition, 2, {2, 2}}, {8, ThumbPosition, 11, {10, 10}},
      {4, EndScroll, 9, {4, 4}},   {4, Other, 9, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << ", action "
                                    << static_cast<int>(c.action) << ", thumb " << c.thumb);
    const VolumeBarState after = VolumeAfterScroll(c.value, c.action, c.thumb);
    EXPECT_EQ(after.value, c.after.value);
    EXPECT_EQ(after.shown, c.after.shown);
  }
}

}  // namespace
}  // namespace halvorine
