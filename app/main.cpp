/*
 * The kestrune program: its whole work is KestruneApp::run (app/shell/kestrune_app.h), in the
 * library, so the tests reach everything it does.
 */
#include "app/shell/kestrune_app.h"

int main(int argc, char **argv) { return app::KestruneApp::run(argc, argv); }
