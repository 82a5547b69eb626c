/*
 * Facts about how the engine was built that its version text may mention. The engine uses no
 * graphical toolkit, so there is no toolkit version to report.
 */
#pragma once

/* The toolkit version the engine was built against: always null here. */
const char *buildinfo_gtk_version();
