// The buttons of the main window's row below the tabs (Edit text, Colours and
// lines, Prev, Next, Refresh) belong to pages.
#pragma once

namespace solvarion::ui {

// Hides the row's buttons that belong to other pages than the one of TAB:
// each page shows only its own, in every state and whoever changes the tab.
void HideOtherPagesButtons(int tab);

}  // namespace solvarion::ui
