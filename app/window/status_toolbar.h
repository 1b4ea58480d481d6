// The main window's status bar (three parts) and tool bar (ten buttons with
// tips). SETSTATUSTEXT may be called from the worker thread: the text is
// handed to the user-interface thread, which alone touches the widgets.
#pragma once
#include <array>
#include <string>
#include <string_view>

class QStatusBar;
class QToolBar;

namespace solvarion::ui {

// Creates the status bar in the main window: PARTS parts with the given
// right edges (-1: to the window's edge), text "Ready".
void CREATESTATUSBAR(int parts, const int* rightEdges, int id = 201);
// Status part 1..3; trailing blanks removed. Any thread.
void SetStatusPart(int part, std::string_view text);
// The text of PART now shown is a word told to the user (a command refused
// while work goes on): the texts the work puts from its own thread do not
// cover it (the next run of a job would within milliseconds), the window's
// next text for the part does (the work's outcome, the next command's
// word). Window thread.
void KeepStatusWord(int part);
// The first part holds short state words ("Ready for Analysis"): it is
// as wide as its text needs in the bar's font, at least as created.
void FitStatusParts();
// The text of part 1..3 as shown now.
std::string StatusPartText(int part);

// Creates the tool bar with its ten buttons and tips.
void BUILDTOOLBAR();
// Replaces the tip of button 1..10 (separators counted).
void TOOLBARTIPTEXT(int button, std::string_view text);
std::string ToolbarTipText(int button);
// Command id of button 1..10 (0 for a separator).
int ToolbarCommand(int button);

// The widgets (nullptr before creation).
QStatusBar* StatusBarWindow();
QToolBar* ToolBarWindow();

// The tip of tool-bar button 10 that the result views set.
extern std::string SaveButtonTip;

}  // namespace solvarion::ui
