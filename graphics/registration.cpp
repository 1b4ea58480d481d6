// The graphics room's handlers, services, picture painter and renderers
// (the graph on the Graphics Output page: SetPicturePainter(PictureArea::Graph,
// OnPainter(...)); printing and metafiles: SetGraphRenderer(...)).
#include "graphics/registration.h"

#include "app/services/registry.h"
#include "app/services/services.h"
#include "graphics/curve_setup.h"
#include "graphics/formula/formula_views.h"
#include "graphics/formula/reaction_view.h"
#include "graphics/graph_page.h"
#include "graphics/graph_renderer.h"
#include "graphics/painter_canvas.h"
#include "graphics/print_results.h"
#include "graphics/setup/data_file_list.h"
#include "graphics/setup/plot_expression_editor.h"

namespace solvarion::ui {

// Connects the graphics routines to the points through which the rest of the program reaches them;
// it draws nothing itself. Dialog handlers are entered under text names, the graph's screen
// painter under its picture area, and the print, save and drawing routines as members of
// Services(). A handler's text must stay the same as the name it is looked up by.
void RegisterGraphics() {
  RegisterHandler("DATAFILES", DATAFILES);
  RegisterHandler("DATAFILES_HANDLER", DATAFILES_HANDLER);
  RegisterHandler("GRAPHIC_DETAILS", GRAPHIC_DETAILS);
  RegisterHandler("PLOTEXPRESSION_EDITOR", PLOTEXPRESSION_EDITOR);
  RegisterHandler("PLOTEXPRESSION_SPIN", PLOTEXPRESSION_SPIN);
  RegisterHandler("PLOTREACTIONS", PLOTREACTIONS);
  RegisterHandler("SAVEFORMULA", SAVEFORMULA);
  RegisterHandler("SCROLL_EXPRESSION", SCROLL_EXPRESSION);
  SetPicturePainter(PictureArea::Graph,
                    OnPainter([](Canvas& dc, QWidget* window, int id) { DRAW_GRAPH(dc, window, id); }));
  // Printing and metafile saving both draw graphs through RenderGraph, which uses the renderer set
  // here. The table graph has a setter of its own, which is not called here.
  SetGraphRenderer(PLOT_GRAPH);
  Services().PrintCommand = PrintPageShown;
  Services().SaveResultCommand = SaveResultShown;
  Services().DRAWEXPRESSION = DrawExpression;
  Services().AUTO_XSCALE = AutoXScaleGraph;
  Services().PAINT_SETUP = PaintCurveSetup;
  Services().DRAWREACTIONS = DrawReactions;
  RegisterHandler("CURVE_SETUP", CURVE_SETUP);
}

}  // namespace solvarion::ui
