// Routines of the graphics and tables parts that the case document calls.
#pragma once
#include "case/plots/data_files.h"
#include "case/plots/plot_commands.h"
#include "case/tables/table_store.h"
