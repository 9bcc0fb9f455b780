// Each text in black at its shadow's offset, then in its colour: legible over any part of the sky.
#include "engine/shell/overlay_win.h"

#include "common/win_handles.h"

namespace ulvo {
namespace {

// Measures how far a text's drawing can reach, and draws the text in two passes onto the output's
// memory DC. Both take font and format from the same lookups by role, so the lines measured are
// the lines drawn. The measured reach then serves as the clip of the drawing.
COLORREF ToColorRef(Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

RECT ToRect(const TextBox& box) { return {box.left, box.top, box.right, box.bottom}; }

HFONT FontFor(const MonitorOutput& output, TextRole role) {
  switch (role) {
    case TextRole::Counter:
      return output.CounterFont();
    case TextRole::Caption:
      return output.CaptionFont();
    // Answer leaves the switch for the last return, so that every path gives a font.
    case TextRole::Answer:
      break;
  }
  return output.AnswerFont();
}

// The counter on one line from the top left, the caption centred and wrapped, the answer centred.
UINT FormatFor(TextRole role) {
  switch (role) {
    case TextRole::Counter:
      return DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;
    case TextRole::Caption:
      return DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    case TextRole::Answer:
      break;
  }
  return DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;
}

int FontHeightFor(const MonitorOutput& output, TextRole role) {
  const int height = output.Place().height;
  switch (role) {
    case TextRole::Counter:
      return CounterTextHeight(height);
    case TextRole::Caption:
      return CaptionTextHeight(height);
    case TextRole::Answer:
      break;
  }
  return AnswerTextHeight(height);
}

void DrawShadowed(HDC dc, const MonitorOutput& output, const OverlayText& text,
                  const TextBox& reach, HRGN clip) {
  // Saves clip and colours, so that one text's clip does not cut off the next one's drawing.
  const int saved = SaveDC(dc);
  if (clip != nullptr) SelectClipRgn(dc, clip);
  // Comes after SelectClipRgn, which replaces the whole clip: the other way round, the reach would
  // be lost.
  IntersectClipRect(dc, reach.left, reach.top, reach.right, reach.bottom);
  const halvorine::win::SelectedObject selected(dc, FontFor(output, text.role));
  const int length = static_cast<int>(text.text.size());
  const UINT format = FormatFor(text.role);
  RECT place = ToRect(text.box);
  RECT shadowPlace = place;
  // With a shadow of 2, a box from 10 to 110 gets its shadow from 12 to 112.
  OffsetRect(&shadowPlace, text.shadow, text.shadow);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, text.text.data(), length, &shadowPlace, format);
  SetTextColor(dc, ToColorRef(text.colour));
  DrawTextW(dc, text.text.data(), length, &place, format);
  RestoreDC(dc, saved);
}

}  // namespace

TextBox MeasureTextReach(const MonitorOutput& output, const OverlayText& text) {
  HDC dc = output.Dc();
  const halvorine::win::SelectedObject selected(dc, FontFor(output, text.role));
  // The box's width, so that a caption wraps as it will be drawn.
  RECT lines = ToRect(text.box);
  // DT_CALCRECT draws nothing and changes `lines` instead: a caption wraps within the box and
  // moves the bottom edge, a single line moves the right edge to its end.
  DrawTextW(dc, text.text.data(), static_cast<int>(text.text.size()), &lines,
            FormatFor(text.role) | DT_CALCRECT);
  const Rect& place = output.Place();
  // Lines from 100 to 340 pass on a width of 240.
  return TextReach(text, lines.right - lines.left, lines.bottom - lines.top,
                   TextMargin(FontHeightFor(output, text.role)), place.width, place.height);
}

void DrawOverlayText(const MonitorOutput& output, const OverlayText& text, const TextBox& reach,
                     HRGN clip) {
  DrawShadowed(output.Dc(), output, text, reach, clip);
}

}  // namespace ulvo
