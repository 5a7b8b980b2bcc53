// Search in the view (direction, case, whole word, F3 repeating the last
// search, replace all as one undo step) and the modeless Find/Replace dialogs
// working on whichever view is active.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "richedit/view/FindReplaceDialog.h"
#include "richedit/view/TextView.h"

namespace {

using tv::CharRange;
using tv::FindOptions;
using tv::TextView;

//                         0         1         2
//                         0123456789012345678901234 56789
constexpr const char* kText = "Alpha beta alphabet ALPHA\nbeta";

// Each case puts an empty selection at `from` and searches once. A match becomes the selection; a
// miss leaves it as it was, as "none at all" keeps {12, 12}. For example, "down from after the
// first" starts at 1, passes "Alpha" at 0 and stops at "alpha" inside "alphabet", 11 to 16.
TEST(FindTest, DirectionCaseAndWholeWord) {
  TextView view;
  view.setText(kText);
  struct Case {
    const char* name;
    FindOptions options;
    int64_t from;
    bool found;
    CharRange selection;
  } cases[] = {
      {"down, any case", {"alpha", false, false, true}, 0, true, {0, 5}},
      {"down from after the first", {"alpha", false, false, true}, 1, true, {11, 16}},
      {"whole word skips alphabet", {"alpha", false, true, true}, 1, true, {20, 25}},
      {"match case", {"alpha", true, false, true}, 0, true, {11, 16}},
      {"up from the end", {"alpha", false, false, false}, 30, true, {20, 25}},
      {"up, match case", {"Alpha", true, false, false}, 30, true, {0, 5}},
      {"across the line break", {"ALPHA\nbeta", true, false, true}, 0, true, {20, 30}},
      {"none at all", {"gamma", false, false, true}, 12, false, {12, 12}},
      {"Windows-1252 text", {QString::fromUtf8("\u20AC"), false, false, true}, 0, false, {0, 0}},
  };
  // The spy is made once, before all nine cases, so the final count of zero means no case wrapped,
  // not even the ones that found nothing.
  QSignalSpy wrapped(&view, &TextView::findWrapped);
  for (const Case& c : cases) {
    view.setSelection(c.from, c.from);
    EXPECT_EQ(view.findNext(c.options), c.found) << c.name;
    EXPECT_EQ(view.selection(), c.selection) << c.name;
  }
  EXPECT_EQ(wrapped.count(), 0);
}

// Past the end (going up: the start) the search goes on once from the other
// end, as far as where it began, and says so.
TEST(FindTest, WrapsOnceAndSaysSo) {
  // Every case can only succeed by wrapping. Going down from 12 or 13, "alphabet" begins at 11,
  // behind the caret. Going up from 2, no "beta" lies before it, so the search turns to the end
  // and finds the one at 26.
  TextView view;
  view.setText(kText);
  struct Case {
    const char* name;
    FindOptions options;
    CharRange from;
    CharRange selection;
  } cases[] = {
      {"down, the match above the caret", {"alphabet", false, false, true}, {12, 12}, {11, 19}},
      {"down, from inside the only match", {"alphabet", false, false, true}, {13, 13}, {11, 19}},
      {"down, the selection is the only match", {"alphabet", false, false, true}, {11, 19}, {11, 19}},
      {"up, the match below the caret", {"ALPHA", true, false, false}, {5, 5}, {20, 25}},
      {"up, to the last of several", {"beta", false, false, false}, {2, 2}, {26, 30}},
  };
  for (const Case& c : cases) {
    // A new spy for each case, so each one must wrap exactly once, and the signal's argument must
    // be the search's direction.
    QSignalSpy wrapped(&view, &TextView::findWrapped);
    view.setSelection(c.from.min, c.from.max);
    EXPECT_TRUE(view.findNext(c.options)) << c.name;
    EXPECT_EQ(view.selection(), c.selection) << c.name;
    ASSERT_EQ(wrapped.count(), 1) << c.name;
    EXPECT_EQ(wrapped.at(0).at(0).toBool(), c.options.down) << c.name;
  }
}

TEST(FindTest, F3RepeatsTheLastSearchWrapsAndSaysWhenThereIsNone) {
  TextView view;
  view.setText(kText);
  // The last search is shared by every view and test, so it is set here and cleared at the end of
  // the test.
  tv::lastFind() = FindOptions{"beta", false, true, true};
  QSignalSpy notFound(&view, &TextView::textNotFound);
  QSignalSpy wrapped(&view, &TextView::findWrapped);
  // F3 with whole word, starting at 0, finds "beta" at 6 and then at 26. The third press passes
  // the end, wraps and comes back to 6.
  QTest::keyClick(&view, Qt::Key_F3);
  EXPECT_EQ(view.selection(), (CharRange{6, 10}));
  QTest::keyClick(&view, Qt::Key_F3);
  EXPECT_EQ(view.selection(), (CharRange{26, 30}));
  EXPECT_EQ(wrapped.count(), 0);
  QTest::keyClick(&view, Qt::Key_F3);
  EXPECT_EQ(view.selection(), (CharRange{6, 10}));
  EXPECT_EQ(wrapped.count(), 1);
  EXPECT_EQ(notFound.count(), 0);
  // A search that finds nothing leaves the selection alone and reports the text it looked for.
  tv::lastFind().what = QStringLiteral("gamma");
  QTest::keyClick(&view, Qt::Key_F3);
  EXPECT_EQ(view.selection(), (CharRange{6, 10}));
  ASSERT_EQ(notFound.count(), 1);
  EXPECT_EQ(notFound.at(0).at(0).toString(), QStringLiteral("gamma"));
  tv::lastFind() = {};
}

TEST(FindTest, ReplaceAllIsOneUndoStep) {
  TextView view;
  view.setText(kText);
  // Whole word and no case: "Alpha" at 0 and "ALPHA" at 20 are replaced, but "alphabet" is not,
  // which makes two.
  EXPECT_EQ(view.replaceAll({"alpha", false, true, true}, QStringLiteral("X")), 2);
  EXPECT_EQ(view.textRange(0, -1), QByteArray("X beta alphabet X\nbeta"));
  view.undo();
  EXPECT_EQ(view.textRange(0, -1), QByteArray(kText));
  // The text is unmodified again, so one undo removed both replacements together.
  EXPECT_FALSE(view.isModified());
}

TEST(FindReplaceDialogTest, FindsReplacesAndReportsNotFound) {
  TextView view;
  view.setText(kText);
  tv::FindReplaceDialog dialog(tv::FindReplaceDialog::Mode::Replace);
  EXPECT_FALSE(dialog.isModal());
  dialog.setView(&view);
  dialog.setFindText(QStringLiteral("zzz"));
  EXPECT_FALSE(dialog.findNext());
  EXPECT_TRUE(dialog.notice().contains(QStringLiteral("Cannot find")));

  dialog.setFindText(QStringLiteral("beta"));
  dialog.setReplaceText(QStringLiteral("B"));
  // After the first replacement the text is three bytes shorter, so the second "beta" moves from
  // 26 to 23.
  EXPECT_TRUE(dialog.replace());  // the first press only finds
  EXPECT_EQ(view.selection(), (CharRange{6, 10}));
  EXPECT_TRUE(dialog.notice().isEmpty());
  EXPECT_TRUE(dialog.replace());  // replaces it and finds the next
  EXPECT_EQ(view.selection(), (CharRange{23, 27}));
  EXPECT_FALSE(dialog.replace());  // replaces that one and finds no more
  EXPECT_EQ(view.textRange(0, -1), QByteArray("Alpha B alphabet ALPHA\nB"));
  EXPECT_TRUE(dialog.notice().contains(QStringLiteral("Cannot find")));
  EXPECT_EQ(tv::lastFind().what, QStringLiteral("beta"));  // F3 repeats it

  dialog.setFindText(QStringLiteral("alpha"));
  dialog.setReplaceText(QStringLiteral("x"));
  // Without whole word, the "alpha" inside "alphabet" counts as well: "Alpha", "alpha" and "ALPHA"
  // make three.
  EXPECT_EQ(dialog.replaceAll(), 3);
  EXPECT_EQ(view.textRange(0, -1), QByteArray("x B xbet x\nB"));

  // On a read-only view, Replace All is greyed out, and replacing through the dialog's methods
  // changes nothing.
  view.setReadOnly(true);
  QPushButton* replaceAllButton = nullptr;
  // The button is found by its label, mnemonic ampersand included.
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Replace &All")) replaceAllButton = b;
  ASSERT_NE(replaceAllButton, nullptr);
  EXPECT_FALSE(replaceAllButton->isEnabled());
  dialog.setFindText(QStringLiteral("B"));
  EXPECT_FALSE(dialog.replace());
  EXPECT_EQ(dialog.replaceAll(), 0);
  EXPECT_EQ(view.textRange(0, -1), QByteArray("x B xbet x\nB"));
  tv::lastFind() = {};
}

TEST(FindReplaceDialogTest, WorksOnWhicheverViewIsActive) {
  TextView first, second;
  first.setText("one two");
  second.setText("two one two");
  TextView* active = &first;
  tv::FindReplaceDialog dialog(tv::FindReplaceDialog::Mode::Find);
  // The dialog asks the provider for the view at each search, so changing `active` moves the
  // search without calling setView.
  dialog.setViewProvider([&active] { return active; });
  dialog.setFindText(QStringLiteral("two"));
  EXPECT_TRUE(dialog.findNext());
  EXPECT_EQ(first.selection(), (CharRange{4, 7}));
  active = &second;
  // Each view keeps its own selection: the second view is searched from its start, and the first
  // view's match stays selected.
  EXPECT_TRUE(dialog.findNext());
  EXPECT_EQ(second.selection(), (CharRange{0, 3}));
  EXPECT_EQ(first.selection(), (CharRange{4, 7}));
  active = nullptr;
  EXPECT_FALSE(dialog.findNext());
  tv::lastFind() = {};
}

// With the field empty, Find Next is greyed: Alt+N has no button to press
// and must not type an "n" into the field, nor any Alt+letter no control owns.
TEST(FindReplaceDialogTest, AltWithALetterNeverTypesIntoTheField) {
  tv::FindReplaceDialog dialog(tv::FindReplaceDialog::Mode::Find);
  dialog.setFindText(QString());
  auto* field = dialog.findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  field->setFocus();
  // A letter, another letter and a digit, all with Alt, are each refused by the field.
  for (Qt::Key key : {Qt::Key_N, Qt::Key_Z, Qt::Key_5}) QTest::keyClick(field, key, Qt::AltModifier);
  EXPECT_EQ(field->text(), QString());
  // Without Alt the field still accepts typing.
  QTest::keyClick(field, Qt::Key_B);
  EXPECT_EQ(field->text(), QStringLiteral("b"));
}

}  // namespace
