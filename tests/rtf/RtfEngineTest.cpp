// Rich text streamed into the engine: the text and its runs arrive together,
// also when the rest of the text loads in the background.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RtfTestUtil.h"

namespace tv {
namespace {

// Builds a rich-text document in which every paragraph has three runs: plain text in font 0 at
// size 20, a bold group, and an italic group in font 1 at size 28. A page break follows every
// fiftieth paragraph, so 2000 paragraphs give 40 breaks.
std::string Document(int paragraphs) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern\\fprq1 Courier New;}{\\f1\\fswiss Arial;}}\n";
  for (int k = 0; k < paragraphs; ++k) {
    rtf += "\\pard\\plain\\f0\\fs20 line " + std::to_string(k) + " {\\b bold} {\\f1\\fs28\\i big}\\par\n";
    if (k % 50 == 49) rtf += "\\page\n";
  }
  return rtf + "}";
}

// Checks that the buffer holds the same text as the reference read, and that each run starts at
// the same position with no differing properties. The final count check fails a buffer that has
// fewer runs than the reference.
void ExpectSameRuns(const TextBuffer& buf, const RtfStreamIn::Result& want) {
  ASSERT_EQ(buf.length(), static_cast<Pos>(want.text.size()));
  EXPECT_EQ(buf.text(0, buf.length()), want.text);
  size_t k = 0;
  buf.forEachFormatRun(0, buf.length(), [&](Pos a, Pos, const CharFormat& f) {
    ASSERT_LT(k, want.runs.size());
    EXPECT_EQ(a, want.runs[k].start);
    EXPECT_EQ(f.differingProperties(want.formats[want.runs[k].format]), 0u);
    ++k;
  });
  EXPECT_EQ(k, want.runs.size());
}

TEST(RtfEngine, StreamInTakesTextAndRuns) {
  const std::string rtf = Document(2000);
  const auto want = test::ReadRtf(rtf);
  // Each pass loads the same document, first entirely in the foreground and then with the rest
  // loaded in the background.
  for (bool background : {false, true}) {
    test::StringSource src{rtf, 0, 777};
    auto in = std::make_shared<RtfStreamIn>(src.stream(), 1000);
    EditStream stream = in->stream();
    StreamInOptions options;
    options.formatRuns = in;
    options.chunkSize = 4096;
    if (background) {
      options.sizeHint = static_cast<int64_t>(rtf.size());
      options.backgroundLoadFrom = 1;
      options.foregroundBytes = 4096;
    }
    TextBuffer buf;
    buf.streamIn(stream, options);
    EXPECT_EQ(stream.error, 0u);
    if (background) {
      // What has arrived so far is formatted already.
      const Pos early = buf.length();
      // Returns after at least the foreground's 4096 bytes, which already carry font 0.
      EXPECT_GE(early, 4096);
      EXPECT_EQ(buf.charFormat(0, 4).face(), "Courier New");
      // Waits until the background load ends, so the whole text and all its runs are compared.
      buf.waitForLoad();
    }
    ExpectSameRuns(buf, want);
    EXPECT_EQ(in->warnings(), 0u);
    EXPECT_FALSE(buf.isModified());
  }
}

// A format change made after the load is an ordinary, undoable edit.
TEST(RtfEngine, LoadedFormatsEditAndUndo) {
  test::StringSource src{Document(3), 0, 1 << 20};
  auto in = std::make_shared<RtfStreamIn>(src.stream());
  EditStream stream = in->stream();
  StreamInOptions options;
  options.formatRuns = in;
  TextBuffer buf;
  buf.streamIn(stream, options);
  ASSERT_EQ(buf.text(0, 6), "line 0");
  // Because the mask holds only the bold bit, the loaded face stays and only boldness changes.
  CharFormat bold;
  bold.mask = CFM_BOLD;
  bold.effects = CFE_BOLD;
  buf.setCharFormat(0, 4, bold);
  EXPECT_TRUE(buf.charFormat(0, 4).effects & CFE_BOLD);
  EXPECT_EQ(buf.charFormat(0, 4).face(), "Courier New");
  EXPECT_TRUE(buf.isModified());
  // Undo removes the bold and the modified flag together, so the load itself is not an edit to
  // undo.
  buf.undo();
  EXPECT_FALSE(buf.charFormat(0, 4).effects & CFE_BOLD);
  EXPECT_FALSE(buf.isModified());
}

}  // namespace
}  // namespace tv
