// The section editors' handlers.
#include "editors/registration.h"

#include "app/services/registry.h"
#include "app/services/services.h"
#include "editors/balance_analyzer.h"
#include "editors/run_checks.h"

namespace solvarion::ui {

// Ties the section editors to the rest of the program: each handler is entered in the registry
// under a text name spelled like the function, so a renamed function keeps its dialogs only if the
// text still matches what they look up. Two entries of the services table are filled as well,
// through which code elsewhere can call the balance analysis and the species count without
// including the editors.
void RegisterEditors() {
  RegisterHandler("BLOCK_COMMENT_EDITOR", BLOCK_COMMENT_EDITOR);
  RegisterHandler("IDENTIFICATION_EDITOR", IDENTIFICATION_EDITOR);
  RegisterHandler("IDENTIFICATION_INIT", IDENTIFICATION_INIT);
  RegisterHandler("REACTIONS_EDITOR", REACTIONS_EDITOR);
  RegisterHandler("REACTIONS_LIBRARIAN", REACTIONS_LIBRARIAN);
  RegisterHandler("REACTION_SETUP", REACTION_SETUP);
  RegisterHandler("REACTION_SPIN", REACTION_SPIN);
  RegisterHandler("BALANCE_HELP_SETUP", BALANCE_HELP_SETUP);
  RegisterHandler("CONCENTRATIONS_EDITOR", CONCENTRATIONS_EDITOR);
  RegisterHandler("CONCENTRATIONS_EDITOR_CHECK", CONCENTRATIONS_EDITOR_CHECK);
  RegisterHandler("CONCENTRATIONS_LIBRARIAN", CONCENTRATIONS_LIBRARIAN);
  RegisterHandler("G_VALUES_EDITOR", G_VALUES_EDITOR);
  RegisterHandler("G_VALUES_LIBRARIAN", G_VALUES_LIBRARIAN);
  RegisterHandler("G_VALUES_SETUP", G_VALUES_SETUP);
  RegisterHandler("REACTION_ANALYSIS_SETUP", REACTION_ANALYSIS_SETUP);
  RegisterHandler("REACTION_WARNING_SETUP", REACTION_WARNING_SETUP);
  RegisterHandler("SSD_EDITOR", SSD_EDITOR);
  RegisterHandler("SSD_SETUP", SSD_SETUP);
  Services().BALANCE_ANALYSIS = RunBalanceAnalysis;
  // Counts the species of reactions and exchange equations, but stops reading once there are more
  // than enough, so a larger result means only "more than that". With enough 10 and 9 names found,
  // a reaction bringing 4 new ones gives 13, whatever follows. A negative limit counts as 0.
  Services().CaseSpeciesCount = [](int enough) { return CaseSpeciesBeyond(enough); };
  RegisterHandler("EXCHANGE_EDITOR", EXCHANGE_EDITOR);
  RegisterHandler("EXCHANGE_LIBRARIAN", EXCHANGE_LIBRARIAN);
  RegisterHandler("REFRESHABLE_EDITOR", REFRESHABLE_EDITOR);
  // Shares one librarian spec with the editor above, whose add-from-file command reads the library
  // that this handler takes items from.
  RegisterHandler("REFRESHABLE_LIBRARIAN", REFRESHABLE_LIBRARIAN);
  RegisterHandler("SYMBCONST_EDITOR", SYMBCONST_EDITOR);
  RegisterHandler("SYMBCONST_LIBRARIAN", SYMBCONST_LIBRARIAN);
  RegisterHandler("OUTPUTCONTROL", OUTPUTCONTROL);
  RegisterHandler("MISC_EDITOR", MISC_EDITOR);
  RegisterHandler("HCV_DATA", HCV_DATA);
  RegisterHandler("ISOTOPES_EDITOR", ISOTOPES_EDITOR);
  RegisterHandler("ISOTOPES_LIBRARIAN", ISOTOPES_LIBRARIAN);
  RegisterHandler("REN_SETUP", REN_SETUP);
  RegisterHandler("GIS_SETUP", GIS_SETUP);
}

}  // namespace solvarion::ui
