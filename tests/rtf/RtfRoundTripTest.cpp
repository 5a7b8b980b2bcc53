// Our own rich text read back: the same text and the same formats, run by run.
#include <gtest/gtest.h>

#include <string>

#include "RtfTestUtil.h"
#include "richedit/rtf/RtfWriter.h"

namespace tv {
namespace {

CharFormat Format(const char* face, uint8_t pitchAndFamily, int32_t height, uint32_t effects, uint32_t color = 0,
                  uint8_t charSet = 0) {
  CharFormat f;
  f.mask = CFM_ALL;
  f.setFace(face);
  f.pitchAndFamily = pitchAndFamily;
  f.height = height;
  f.effects = effects;
  f.color = color;
  f.charSet = charSet;
  return f;
}

// Every byte value, the characters that need escaping, line ends, tabs and
// form feeds, in runs of several fonts, sizes, colours and effects.
TEST(RtfRoundTrip, TextAndRunsSurvive) {
  std::string text = "Report {title} \\ back\tslash\nline two\fpage two\r\n";
  for (int b = 1; b < 256; ++b) text += static_cast<char>(b);
  text += "\nend";
  TextBuffer buf;
  buf.setText(text);
  const CharFormat formats[] = {
      Format("Courier New", 0x31, 200, CFE_AUTOCOLOR),
      Format("Times New Roman", 0x12, 240, CFE_BOLD | CFE_ITALIC, 0x0000FF),
      Format("Arial", 0x22, 210, CFE_UNDERLINE | CFE_STRIKEOUT | CFE_AUTOCOLOR),
      Format("Odd {Face}\\", 0x00, 360, CFE_BOLD, 0x123456, 238),
  };
  const Pos len = buf.length();
  for (int k = 0; k < 4; ++k) buf.setCharFormat(len * k / 4, len * (k + 1) / 4, formats[k]);
  buf.setCharFormat(5, 6, formats[1]);  // a one-character run inside another

  const std::string rtf = RtfWriter::ToString(buf);
  const auto back = test::ReadRtf(rtf);
  EXPECT_EQ(back.warnings, 0u);
  ASSERT_EQ(back.text, text);

  std::vector<std::pair<Pos, CharFormat>> want;
  buf.forEachFormatRun(0, len, [&](Pos a, Pos, const CharFormat& f) { want.emplace_back(a, f); });
  ASSERT_EQ(back.runs.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(back.runs[k].start, want[k].first) << k;
    EXPECT_EQ(back.formats[back.runs[k].format].differingProperties(want[k].second), 0u) << k;
  }
}

// The writer's output is 7-bit: the upper half goes as \uN with its byte as fallback.
TEST(RtfRoundTrip, OutputIsSevenBitWithUnicodeEscapes) {
  TextBuffer buf;
  buf.setText("\x80uro caf\xE9");
  const std::string rtf = RtfWriter::ToString(buf);
  for (char c : rtf) EXPECT_LT(static_cast<uint8_t>(c), 0x80);
  EXPECT_NE(rtf.find("\\u8364\\'80"), std::string::npos);
  EXPECT_NE(rtf.find("\\u233\\'e9"), std::string::npos);
}

}  // namespace
}  // namespace tv
