/*
 * The entry of every suite the two dispatch tables run (selftest_suites.h, snapshot_suites.h),
 * and of every check group of another family that the default self-test runs, declared here so
 * that the tables name them without including a family; each is defined in its family's folder.
 * A new suite declares its entry here, adds its row to its table and defines the entry in its
 * family.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include "kit/records/connection_profile.h"
#include "kit/records/terminal_choices.h"
#include "kit/records/terminal_options.h"

#include <map>
#include <optional>
#include <string>

namespace app {

class AppModel;

namespace verification {

// Self-test suites: the model and the row's fixed argument.

// defaultselftest/default_selftest: runSelftest on the standard streams, then the end of the
// process.
Task<> selftest(AppModel &model, bool);
// defaultselftest/composition_rendering: the run, its lines, every terminal window's session
// stopped, the last line and the end of the process.
Task<> compositionRenderingSelftest(AppModel &model, bool);
// hostkeys/host_key_selftest: the host-key checks (and the live ones when
// APP_HOSTKEY_FIXTURE_INFO is set, even empty), every session stopped, the last line and the
// end of the process.
Task<> hostKeySelftest(AppModel &model, bool);
// protocols/transport_preferences_checks: the transport preference and control checks (and the
// live ones when APP_CONNECTION_FIXTURE_INFO is set, even empty), every session stopped, the last
// line and the end of the process.
Task<> transportPreferencesSelftest(AppModel &model, bool);
// protocols/protocol_checks: the protocol checks, every session stopped, the last line and the
// end of the process.
Task<> protocolSelftest(AppModel &model, bool);
// agent/agent_crash_selftest: the private agent with one key (and with "--confirmation" one
// signature pending at its sheet), the key work residue, the ready file of APP_AGENT_CRASH_READY
// and "READY private agent crash fixture"; then it waits to be killed. A failure, or still
// being alive after 20 s, shuts the agent down, prints "FAIL <description>" and ends with 1.
Task<> managedAgentCrashSelftest(AppModel &model, bool);
// forwarding/authentication_selftest: the authentication sheet checks (and the live ones when
// APP_AUTH_FIXTURE_INFO is set, even empty), every session stopped, the last line and the end of
// the process.
Task<> authenticationSelftest(AppModel &model, bool);
// transfers/literal_transfer_names: a batch upload whose names end in the same Windows-style
// suffix and a recursive upload of backslash names; its PASS lines, every session stopped,
// "SELFTEST PASS literal-transfer-names" and status 0; a failure stops every session, prints
// "FAIL <description>" (never "SELFTEST FAIL") and ends with 1.
Task<> literalTransferNamesSelftest(AppModel &model, bool);
// clipboard/mouse_preset_suite: every preset extending locally, a serial Open of a missing
// device, a mouse paste over a queued 2 MiB paste; "SELFTEST PASS" and status 0; a failure stops
// every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> mousePresetExtraChecks(AppModel &model, bool);
// clipboard/mouse_pointer_checks: the hide-pointer option through Save, Load, reload, Default
// Settings, Local Terminal, live Cancel and Apply, a captured Restart and a missing serial
// device's Open; then the keys, commits and focus changes that hide or show the pointer on a raw
// child through a recording writer, the child's six bytes unchanged. clipboard/
// mouse_pointer_lifecycle: two windows' canvases recording their writers through focus moves,
// live edits, the application's deactivation, disabled and ended input and a detached canvas.
// Both: every terminal window's session stopped, "SELFTEST PASS" and status 0; a failure stops
// them, prints "SELFTEST FAIL <description>" and ends with 1.
Task<> mousePointerChecks(AppModel &model, bool);
Task<> mousePointerLifecycleChecks(AppModel &model, bool);
// clipboard/named_clipboard_lifetime: with APP_NAMED_LIFETIME_PHASE "seed" the shared bank
// filled and a one-profile archive naming it written to APP_NAMED_LIFETIME_FILE, else that
// archive read back with the name and without contents; no suspension. "SELFTEST PASS" and
// status 0; a failure prints "FAIL <description>" and ends with 1.
Task<> namedClipboardLifetimeChecks(AppModel &model, bool);
// clipboard/clipboard_shortcut_suite: the clipboard-shortcut choice of the mode (`insertMode`:
// the Insert keys, else Ctrl+Shift+C/V) through every saved and live road, the keyboard check
// and the retained-session checks (those alone with APP_CLIPBOARD_REMAINING_ONLY=1); every
// session stopped, "SELFTEST PASS" and status 0; a failure stops every terminal window's
// session, prints "FAIL <description>" and ends with 1.
Task<> clipboardShortcutChecks(AppModel &model, bool insertMode);
// algorithms/algorithm_warning_selftest: the algorithm-warning checks (and the live ones when
// APP_ALGORITHM_FIXTURE_INFO is set, even empty), every session stopped, the last line and the
// end of the process. The audit: one cached-key warning left for a person to cancel within
// 600 s, "SELFTEST PASS" only when the helper heard Cancel and ended; a fixture or sheet that
// fails prints "SELFTEST FAIL: <error>". Both stop every session and end the process.
Task<> algorithmWarningSelftest(AppModel &model, bool);
Task<> algorithmWarningAudit(AppModel &model, bool);
// algorithms/connection_options_suites: the connection-options checks (and the live ones when
// APP_CONNECTION_FIXTURE_INFO is set, even empty), every session stopped, the last line and the
// end of the process.
Task<> connectionOptionsSelftest(AppModel &model, bool);
// algorithms/canonical_connection_checks: the canonical connection checks, every session stopped,
// the last line and the end of the process.
Task<> canonicalConnectionSelftest(AppModel &model, bool);
// terminalinput/title_query_suites: the title-query checks, every terminal window's session
// stopped, the last line and the end of the process.
Task<> titleQuerySelftest(AppModel &model, bool);
// terminalinput/terminal_input_checks: the terminal-input checks, every terminal window's
// session stopped, the last line and the end of the process.
Task<> terminalInputSelftest(AppModel &model, bool);
// clipboard/backpressure_suites: the back-pressure checks, every terminal window's session
// stopped, the last line and the end of the process.
Task<> backpressureSelftest(AppModel &model, bool);
// performance/performance_selftest: "PERFORMANCE_PID <pid>", two output batches in the profile
// of APP_PERFORMANCE_PROFILE with their input samples, the paste back-pressure phase, the nine
// budget rows (APP_PERFORMANCE_BASELINE=1 waives the timing ones), the report (also written to
// APP_PERFORMANCE_REPORT when set), "SELFTEST PASS" or "SELFTEST FAIL" and the end of the
// process; an error prints "FAIL <description>", stops every session and ends with
// "SELFTEST FAIL" and status 1.
Task<> performanceSelftest(AppModel &model, bool);
// performance/live_logging_suites: the live-logging checks, every terminal window's session
// stopped, the last line and the end of the process.
Task<> liveLoggingSelftest(AppModel &model, bool);
// performance/rendering_checks: the idle-repaint checks likewise.
Task<> renderingSelftest(AppModel &model, bool);
// performance/printing_selftest: a job from 240 lines of a child-less terminal kept as built
// past later output, printed to "terminal-print.pdf" with no dialog and read back (at least two
// pages, the first and last line), and 4 MiB + 1 refused: three checks, the last line and the
// end of the process; a first job that throws prints "FAIL <description>" and "SELFTEST FAIL".
Task<> printingSelftest(AppModel &model, bool);
// windowbehaviour/scrollbar_history: the history and failed-Open phase without, then with the
// sunken edge, "SELFTEST PASS" and status 0; a failure stops every terminal window's session,
// prints "SELFTEST FAIL <description>" and ends with 1.
Task<> leftScrollbarHistoryChecks(AppModel &model, bool);
// windowbehaviour/scrollbar_side_checks: the scrollbar side through Save, Load, reload, Default
// Settings, a Local Terminal, live Cancel and Apply, Duplicate and a captured Restart; then
// (scrollbar_pointer_checks) the same SGR bytes, word selection and composition geometry on
// both sides with the clipboard untouched; then the history phase without and with the sunken
// edge. Its PASS lines, every terminal window's session stopped, "SELFTEST PASS" and status 0;
// the first failure stops them, prints "SELFTEST FAIL <description>" and ends with 1.
Task<> leftScrollbarChecks(AppModel &model, bool);
// windowbehaviour/application_resize_selftest: without `pixels` the cell-size request checks
// and, when they return, the move request checks; with `pixels` the pixel-size request checks.
// Every terminal window's session stopped, "SELFTEST PASS" or "SELFTEST FAIL" and the end of
// the process.
Task<> applicationResizeSelftest(AppModel &model, bool pixels);
// windowbehaviour/dock_bell_checks: the taskbar-attention option through Save, Load, reload and
// Default Settings into a Local Terminal, then real silent bells with every window's taskbar
// callbacks recorded: requests and withdrawals per owner through activation, focus, live
// changes, a duplicate, stop, a captured Restart, close and a missing serial device's ended
// window. Every terminal window's session stopped, "SELFTEST PASS" and status 0; a failure
// stops them, prints "SELFTEST FAIL <description>" and ends with 1.
Task<> dockBellChecks(AppModel &model, bool);
// windowbehaviour/full_screen_scrollbar_checks: the full-screen choices through Save, Load,
// Cancel, Apply and Restart, the geometry after every full-screen change and the Alt-Return
// routes; its two PASS lines, "SELFTEST PASS" and status 0; the first failure stops every
// terminal window's session, prints "SELFTEST FAIL <description>" and ends with 1.
Task<> fullScreenScrollbarChecks(AppModel &model, bool);
// windowbehaviour/window_level_checks: the keep-on-top option through Save, Load, reload and
// Default Settings into a floating Local Terminal, Duplicate, live Cancel and Apply, the Event
// Log and Change Settings, the last floating policy off; then (window_level_restart) a live
// change keeping the child, an attached sheet, an ended terminal and its captured Restart,
// closing, and a failed serial Open; every level read from the window. Its two PASS lines, every
// terminal window's session stopped, "SELFTEST PASS" and status 0; the first failure stops them,
// prints "SELFTEST FAIL <description>" and ends with 1.
Task<> windowLevelChecks(AppModel &model, bool);
// windowbehaviour/text_padding_checks: the text padding checks on the 2x display; a throw
// prints "FAIL <description>"; every terminal window's session stopped, "SELFTEST PASS" or
// "SELFTEST FAIL" and the end of the process.
Task<> textPaddingSelftest(AppModel &model, bool);
// sessions/network_loss: a Raw session to the loopback peer of APP_NETWORK_LOSS_FIXTURE_PORT
// reset (or, with `stall`, silent through the stall probe and then disconnected), a Restart that
// fails opening its log and one that reopens the recorded destination in the same window; its
// PASS lines, every terminal window's session stopped, "SELFTEST PASS" and status 0; a failure
// stops them, prints "SELFTEST FAIL <description>" and ends with 1.
Task<> networkLossSelftest(AppModel &model, bool stall);
// sessions/saved_sessions_scenarios: the saved-sessions checks; a throw prints "FAIL
// <description>"; every terminal window's session stopped, "SELFTEST PASS" or "SELFTEST FAIL"
// and the end of the process.
Task<> savedSessionsSelftest(AppModel &model, bool);
// sessions/session_archive_scenarios: the sessions-file checks; a throw prints "FAIL
// <description>"; every terminal window's session stopped, "SELFTEST PASS" or "SELFTEST FAIL"
// and the end of the process.
Task<> sessionArchiveSelftest(AppModel &model, bool);
// windowbehaviour/window_geometry_checks: on the 2x display, a python3 child's four batches of
// window queries and requests, compared byte for byte with the window measured: the position
// and pixel queries withheld by default, answered after a live opt-in with a same-batch move and
// resize carried out, fresh after a direct resize and move, withheld again; a throw prints
// "FAIL <description>"; every terminal window's session stopped, "SELFTEST PASS" or "SELFTEST
// FAIL" and the end of the process.
Task<> windowGeometrySelftest(AppModel &model, bool);
// windowsimport/windows_import_suites: the core Windows import checks, every terminal window's
// session stopped, the last line and the end of the process.
Task<> windowsImportSelftest(AppModel &model, bool);
// windowbehaviour/scroll_after_apply: four Local Terminals (the sunken edge off, then on; reset
// on display activity on, then off) with a left scrollbar, 16 pt padding and a raw session log:
// history and a double-click selection, the padding removed live with the view sent to the
// oldest line, the prompt redraw returning it to the latest line exactly when reset is on, the
// scroller's moves and a quiet quarter second; each run's PASS line, "SELFTEST PASS" and status
// 0; the first failure stops every terminal window's session, prints "SELFTEST FAIL
// <description>" and ends with 1.
Task<> scrollAfterApplySelftest(AppModel &model, bool);

// Snapshot suites: the model, the output folder and the row's fixed argument.

// windowbehaviour/scrollbar_snapshots: four scrollbar variants as terminal previews (and, with
// includeSettings, the Window page but for the white one), light then dark, the knob style
// checked after each preview capture; the PASS line, "SNAPSHOT done <directory>" and status 0;
// a failure stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> leftScrollbarSnapshots(AppModel &model, const std::string &directory, bool includeSettings);
// windowbehaviour/dock_bell_snapshots: the Terminal/Bell page for bell sounds 0 and 1 with the
// taskbar-attention option off and on, light then dark, the frame unchanged; the PASS line,
// "SNAPSHOT done <directory>" and status 0; a failure prints "FAIL <description>" and ends with 1.
Task<> dockBellSnapshots(AppModel &model, const std::string &directory, bool);
// windowbehaviour/window_level_snapshots: the Window/Behaviour page with "Keep window on top" off
// and on, light then dark, the frame unchanged; the PASS line, "SNAPSHOT done <directory>" and
// status 0; a failure prints "FAIL <description>" and ends with 1.
Task<> windowLevelSnapshots(AppModel &model, const std::string &directory, bool);
// windowbehaviour/text_padding_snapshots: the Window/Appearance page and a Local Terminal with
// 16 pt padding and the sunken edge on the 2x display, light then dark, every terminal window's
// session stopped after each pass; "SNAPSHOT done <directory>" and status 0. A window that
// cannot be placed prints the error's value alone (errorValueText) and ends with 1.
Task<> textPaddingSnapshots(AppModel &model, const std::string &directory, bool);
// sessions/multiple_sessions: two Local Terminals with their own fonts, titles and preview
// lines, the second captured again once stopped, light then dark with focus; every session
// stopped after each pass, no window closed; "SNAPSHOT done <directory>" and status 0.
Task<> multipleSessionSnapshots(AppModel &model, const std::string &directory, bool);
// sessions/restart_failure_snapshots: a child-less session with retained output and a recorded
// SSH profile whose Restart failed, light then dark with focus; "SNAPSHOT done <directory>" and
// status 0, or status 1 and no line without a current terminal window.
Task<> restartFailureSnapshots(AppModel &model, const std::string &directory, bool);
// sessions/saved_sessions_scenarios: per appearance the two profiles seeded afresh, the
// configuration window with the Default Settings row and with the long-name row, focus
// required; "SNAPSHOT done <directory>" and status 0. A seeding error prints "SNAPSHOT failed:
// <error>" and ends with 1.
Task<> savedSessionsSnapshots(AppModel &model, const std::string &directory, bool);
// sessions/session_archive_scenarios: per appearance an in-memory development profile and a
// staged review of "Kestrune Sessions.json" replacing it, the attached review sheet captured with
// focus; "SNAPSHOT done <directory>" and status 0. A sheet that never attaches prints "SNAPSHOT
// failed: import review sheet missing" and ends with 1.
Task<> sessionArchiveSnapshots(AppModel &model, const std::string &directory, bool);
// sessions/live_settings_scenarios: per appearance a Local Terminal's live Window/Appearance
// page, its Apply refused at font size 100 and the terminal window after the Apply at 18, each
// captured with focus, the session stopped; "SNAPSHOT done <directory>" and status 0.
Task<> liveSettingsSnapshots(AppModel &model, const std::string &directory, bool);

// performance/live_logging_suites: the Logging page of a live reconfiguration with a preview
// path, then Apply's refusal of a relative one, light then dark (four captures with focus), every
// terminal window's session stopped after each pass; "SNAPSHOT done <directory>" and status 0.
Task<> liveLoggingSnapshots(AppModel &model, const std::string &directory, bool);
// performance/printing_snapshots: a local terminal's print dialog on its window, light then dark,
// cancelled ("SNAPSHOT print panel missing" and the fallback capture when it never shows), the
// session stopped and the window hidden; "SNAPSHOT done <directory>" and status 0. A missing
// window ends with status 1 and no line.
Task<> printingSnapshots(AppModel &model, const std::string &directory, bool);
// performance/reset_snapshots: Reset Terminal on a logged local shell (its PASS lines and two
// captures, "SNAPSHOT done <directory>"), or with APP_RESET_LAYOUT_ONLY=1 a child-less reset
// transcript's first three rows found light in both captures ("PASS reset appearance rows;
// SNAPSHOT done <directory>"); status 0. A failure stops every terminal window's session,
// prints "FAIL <description>" and ends with 1.
Task<> resetSnapshots(AppModel &model, const std::string &directory, bool);

// snapshots/builtin_snapshots: the captures, the closing line and status 0.
Task<> updatesSnapshots(AppModel &model, const std::string &directory, bool);
Task<> hostKeyTrustResultLayoutSnapshots(AppModel &model, const std::string &directory, bool);
// snapshots/branding_snapshots: the captures, "SNAPSHOT done <directory>" and status 0; a
// capture that fails ends the run with status 1.
Task<> brandingSnapshots(AppModel &model, const std::string &directory, bool);
// snapshots/configuration_layout_snapshots: the walk, then "PASS configuration-layout: ...",
// "SNAPSHOT done <directory>" and status 0; a violation prints
// "FAIL configuration-layout: <sentence>" and ends with 1.
Task<> configurationLayoutSnapshots(AppModel &model, const std::string &directory, bool);
// snapshots/event_log_snapshots: the captures, "SNAPSHOT done <directory>" and status 0.
Task<> eventLogSnapshots(AppModel &model, const std::string &directory, bool);
// snapshots/settings_gallery: the captures, "SNAPSHOT done <directory>" and status 0.
Task<> settingsGallerySnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/rekey_review_snapshots, windowsimport/policy_review_snapshots: the read-only
// reviews, "PASS <sentence>; SNAPSHOT done <directory>" and status 0; a failure stops every
// terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> windowsRekeyReviewSnapshots(AppModel &model, const std::string &directory, bool);
Task<> windowsSSH2DESReviewSnapshots(AppModel &model, const std::string &directory, bool);
Task<> windowsPreferKnownReviewSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/order_notice_reviews: the read-only Cipher, HostKey and KEX notice reviews,
// their probe lines (Cipher, HostKey) and captures, "PASS read-only <family> conversion notice;
// SNAPSHOT done <directory>" and status 0; a failure stops every terminal window's session,
// prints "FAIL <description>" and ends with 1.
Task<> windowsCipherOrderReviewSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/windows_cipher_order_live: "windows-cipher-order" reviews "Cipher.reg" and
// imports it, then proves the migrated order through the stores, a live ChaCha20 session with its
// data re-key and Restart; "-remaining" and "-layout-remaining" import it directly. All but
// "-remaining" capture the Cipher page, where the layout key ends; the other two then continue
// the weak-cipher sheet once and cancel it, inherit the helper's stored order, negotiate GCM and
// AES past the single-DES switch and see a wrong pin refused. "PASS Cipher <checks>; SNAPSHOT
// done <directory>" and status 0; a failure stops every terminal window's session, prints "FAIL
// <description>" and ends with 1.
Task<> windowsCipherOrderSnapshots(AppModel &model, const std::string &directory, bool);
Task<> windowsHostKeyOrderReviewSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/windows_host_key_order_live: "windows-host-key-order" reviews "HostKey.reg" and
// imports it, then proves the base profile's rsa-first order through the stores, a live session
// with its data re-key and Restart; "-remaining" and "-layout" import it directly. All but
// "-remaining" capture the Host keys page, where the layout key ends; the full key then meets the
// imported weak-algorithm sheet and the RSA question; it and "-remaining" see the helper's stored
// order asked about Ed25519, a wrong pin refused, the weak sheet cancelled and the planted cached
// RSA key warned about, cancelled and continued. "PASS Host-key <checks>; SNAPSHOT done
// <directory>" and status 0; a failure stops every terminal window's session, prints "FAIL
// <description>" and ends with 1.
Task<> windowsHostKeyOrderSnapshots(AppModel &model, const std::string &directory, bool);
Task<> windowsKexReviewSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/windows_kex_live: "windows-kex" reviews "Kex.reg" and imports it, then proves the
// imported Order through the stores, a live Diffie-Hellman session with its data re-key and
// Restart; "windows-kex-remaining" imports it directly. Both capture the Kex page, see "Missing"
// take the helper's stored ECDH-first order, and continue the weak key-exchange sheet once and
// cancel it. "PASS KEX <checks>; SNAPSHOT done <directory>" and status 0; a failure stops every
// terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> windowsKexSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/windows_import_suites: per appearance "Registry Work" seeded afresh and the
// fixture export's review captured from its sheet with focus, then dropped; "SNAPSHOT done
// <directory>" and status 0, or "SNAPSHOT failed: <error>" and 1 when seeding, writing or the
// preview fails. "windows-proxy-import" runs the core Windows import checks first: a failed
// check or a throw stops every terminal window's session and ends with 1 and no further line.
Task<> windowsImportSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/agent_forwarding_import: the agent-forwarding import with its two captures, the
// PASS line, "SNAPSHOT done <directory>" and status 0; a failure stops every terminal window's
// session, prints "FAIL <description>" and ends with 1.
Task<> windowsAgentForwardingSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/tunnel_imports: the default-source and explicit tunnel imports with their two
// captures each, the PASS line, "SNAPSHOT done <directory>" and status 0; a failure stops every
// terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> windowsDefaultForwardingSnapshots(AppModel &model, const std::string &directory, bool);
Task<> windowsForwardingSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/proxy_exclusion_import: the proxy-exclusion import likewise.
Task<> windowsProxyExclusionSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/protocol_preference_imports: the Rlogin and Telnet preference imports with their
// two captures each, the PASS line, "SNAPSHOT done <directory>" and status 0; a failure stops
// every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> windowsRloginSnapshots(AppModel &model, const std::string &directory, bool);
Task<> windowsTelnetSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/ssh_session_import: the command and no-shell import with its two focused
// captures, the PASS line, "SNAPSHOT done <directory>" and status 0; a failure stops every
// terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> windowsSSHSessionSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/serial_framing_import: the dormant serial framing import with its review and
// Serial page captures, the PASS line, "SNAPSHOT done <directory>" and status 0; a failure stops
// every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> windowsSerialSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/rekey_restart_import: the imported session opened, edited in the draft and
// restarted against the fixture's sshd, every terminal window's session stopped, "PASS <sentence>;
// SNAPSHOT done <directory>" and status 0; a failure stops every terminal window's session,
// prints "FAIL <description>" and ends with 1.
Task<> windowsRekeyRestart(AppModel &model, const std::string &directory, bool);
// windowsimport/windows_rekey_sessions: the rekey limits' import with its two review captures,
// then the data, zero, inherited and Restart sessions, ten Kex page captures and the one-minute
// timer session against the fixture's sshd, three PASS lines, every terminal window's session
// stopped, "SNAPSHOT done <directory>" and status 0; a failure stops every terminal window's
// session, prints "FAIL <description>" and ends with 1.
Task<> windowsRekeySnapshots(AppModel &model, const std::string &directory, bool);
// hostkeys/host_key_snapshots: the host-key sheet in both appearances, "SNAPSHOT done
// <directory>" and status 0; a fixture or sheet that fails prints "SNAPSHOT failed: <error>"
// and ends with 1.
Task<> hostKeySnapshots(AppModel &model, const std::string &directory, bool);
// hostkeys/host_key_pin_snapshots: three PASS lines, the host-key page in both appearances,
// "SNAPSHOT done <directory>" and status 0; a failure stops every terminal window's session,
// prints "FAIL <description>" and ends with 1. With APP_VERIFY_WINDOWS_PINS=1 the Windows import
// check and its two captures come first, its PASS line too; with
// APP_VERIFY_WINDOWS_PINS_REVIEW_ONLY=1 as well the run ends right after that check.
Task<> hostKeyPinSnapshots(AppModel &model, const std::string &directory, bool);
// hostkeys/host_key_order_frame: the host-key order scenario over the fixture's sshd. Every
// mode reads the fixture and shows the host-key page with the base profile (rsa first, pinned).
// "host-key-order" first checks Save, Load, a fresh model, the archive, the Default Settings, a
// data re-key and Restart; it and "host-key-order-layout" capture the page for three drafts in
// both appearances, where the layout mode ends; "host-key-order" then meets the weak-algorithm
// warning and the RSA host-key sheet; it and "host-key-order-remaining" check the helper's stored
// order (ed25519 first) and a pin that matches nothing. "PASS Host-key <checks>; SNAPSHOT done
// <directory>" and status 0, or "FAIL <error>" and 1.
Task<> hostKeyOrderSnapshots(AppModel &model, const std::string &directory, bool);
// hostkeys/prefer_known_frame, hostkeys/single_des_frame: the prefer-known-host-keys and
// single-DES scenarios; their layout modes seed what the helper would read, build the profile
// and capture the policy's page in each state in both appearances, then "PASS <sentence>;
// SNAPSHOT done <directory>" and status 0. A failure stops every terminal window's session,
// prints "FAIL <description>" and ends with 1.
Task<> preferKnownHostKeysSnapshots(AppModel &model, const std::string &directory, bool);
Task<> ssh2DESSnapshots(AppModel &model, const std::string &directory, bool);
// algorithms/algorithm_warning_snapshots: the algorithm-warning sheet of both kinds in both
// appearances and the dark cached-key one settled, "SNAPSHOT done <directory>" and status 0; a
// fixture or sheet that fails prints "SNAPSHOT failed: <error>" and ends with 1.
Task<> algorithmWarningSnapshots(AppModel &model, const std::string &directory, bool);
// algorithms/cipher_order_frame: "cipher-order" proves an explicit cipher order through the
// stores, a live session with its data re-key, Restart, the Cipher page pictures, the weak-cipher
// sheet continued once, the helper's stored order and Cancel; the layout keys take the pictures
// alone. "PASS Cipher <checks>; SNAPSHOT done <directory>" and status 0, or "FAIL <error>" and 1.
Task<> cipherOrderSnapshots(AppModel &model, const std::string &directory, bool);
// algorithms/connection_options_suites: the network, agent and PTY pages of an SSH draft with
// IPv6 and agent authentication off, then its network page as a serial draft, light then dark
// (eight captures with focus), "SNAPSHOT done <directory>" and status 0.
Task<> connectionOptionsSnapshots(AppModel &model, const std::string &directory, bool);
// algorithms/kex_order_scenario: "kex-order" proves the dh-group14-sha1-first order through the
// stores, a Diffie-Hellman session with its data re-key and Restart, then the Kex page pictures
// and the weak key-exchange sheet continued once; "kex-order-visual" takes the pictures and the
// warning, "kex-order-layout" the pictures alone. "PASS KEX <checks>; SNAPSHOT done <directory>"
// and status 0, or "FAIL <error>" and 1.
Task<> kexOrderSnapshots(AppModel &model, const std::string &directory, bool);
// hostkeys/host_key_cache_import: the cached host-key import's first review and, for
// "windows-host-key-cache-layout", its later sheet states, ten captures; "PASS remaining-only
// seeded trust layouts; SNAPSHOT done <directory>" and status 0, or "FAIL <error>" and 1.
Task<> hostKeyCacheImportSnapshots(AppModel &model, const std::string &directory, bool);
// agent/agent_confirmation_scenario: per-signature confirmation with the real agent and guardian:
// special request files ("--special-files"), default-off signing, Deny and Allow Once, unsafe
// requests, a batch's policy, a forwarded connection's sheets ("--remaining" goes there first),
// and Remove, Lock, Stop and Quit with a signature pending; its PASS lines, captures and
// "SNAPSHOT done <directory>". A failure prints the current terminal window's state first.
Task<> agentConfirmationSnapshots(AppModel &model, const std::string &directory, bool);
// agent/agent_exit_scenario, agent/agent_expiry_scenario: the private agent's unexpected exit
// and restart, and its one-second key's expiry with the identity monitor's pauses; their PASS
// lines and captures, "SNAPSHOT done <directory>" and status 0. A failure shuts the agent down,
// stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> agentExitSnapshots(AppModel &model, const std::string &directory, bool);
Task<> agentExpirySnapshots(AppModel &model, const std::string &directory, bool);
// agent/agent_key_set_scenario: a set of five key files loaded with one passphrase, refused
// selections and lifetime, Stop Loading, a locked and a stopped agent; the same ends.
Task<> agentKeySetSnapshots(AppModel &model, const std::string &directory, bool);
// agent/agent_lifetime_scenario: reloads that lengthen and shorten a held key's lifetime, the
// lifetime a batch takes when it starts, a refused custom text; with "--layout" only the four
// captures from the window's preview. The same ends.
Task<> agentLifetimeSnapshots(AppModel &model, const std::string &directory, bool);
// agent/agent_until_stop_scenario: keys without expiry refused without the opt-in at start, then
// allowed, signing past an earlier expiry, a timed reload, a batch, Remove, a locked Stop and the
// quit path's clean-up; with "--layout" only four preview states captured. The same ends.
Task<> agentUntilStopSnapshots(AppModel &model, const std::string &directory, bool);
// agent/agent_public_export_scenario: two loaded identities exported from the agent alone as
// OpenSSH and RFC 4716 after their files moved, refused exports that leave their destination, a
// failed export onto a folder and its recovery, Stop; two captures. The same ends.
Task<> agentPublicExportSnapshots(AppModel &model, const std::string &directory, bool);
// agent/agent_forwarding_scenario: the private agent forwarded over the loopback fixture and
// refused when stopped, Save/Load/reload, Restart, no socket without forwarding, the SFTP console
// and an upload with no agent; with "agent-forwarding-layout" only the Auth page from a preview
// profile. The same ends.
Task<> agentForwardingSnapshots(AppModel &model, const std::string &directory, bool);
// agent/key_manager_scenario, agent/key_conversion_scenario: an encrypted Ed25519 key checked,
// decrypted and kept by a failed generation; RSA-4096 and P-256 keys converted through OpenSSH
// and back ("key-conversion-ui": preview values only). Their PASS lines and captures, "SNAPSHOT
// done <directory>" and status 0; a failure prints "FAIL <description>" at once and ends with 1.
Task<> keyManagerSnapshots(AppModel &model, const std::string &directory, bool);
Task<> keyConversionSnapshots(AppModel &model, const std::string &directory, bool);
// agent/key_comment_scenario: a literal comment through generation, conversion and both public
// exports, an empty and an absent choice, refused comments and the editor, six captures; the
// same ends, with every terminal window's session stopped before a FAIL line.
Task<> keyCommentSnapshots(AppModel &model, const std::string &directory, bool);
// agent/ecdsa_curve_scenario: P-384 and P-521 keys made through the key window's model, converted,
// exported, loaded into the private agent and signing after their files moved, verified by
// ssh-keygen without an agent; four captures. The agent scenarios' ends.
Task<> ecdsaCurveSnapshots(AppModel &model, const std::string &directory, bool);
// agent/agent_certificate_frame: against the certificates fixture, certificate loads and
// refusals, logins from the agent's memory with each signature confirmed, removal, expiry and
// four key types; "SNAPSHOT done <directory>" and status 0, or a "FIXTURE " diagnostic of the
// current window, the agent shut down, every session stopped, "FAIL <description>" and status 1.
Task<> agentCertificateSnapshots(AppModel &model, const std::string &directory, bool);
// forwarding/authentication_snapshots: the local, server and validation sheets in both
// appearances, "SNAPSHOT done <directory>" and status 0; a fixture that fails prints
// "SNAPSHOT failed: <error>" and ends with 1.
Task<> authenticationSnapshots(AppModel &model, const std::string &directory, bool);
// forwarding/authenticated_proxy_checks: the HTTP CONNECT and SOCKS5 routes from
// APP_CONNECTION_FIXTURE_INFO, each check on its own window, one PASS line per route (and per
// Windows import), then the jump-host phases; a failure stops every terminal window's session,
// prints "FAIL <description>" and ends with 1.
Task<> authenticatedProxyChecks(AppModel &model, const std::string &directory, bool);
// forwarding/both_forwarding_selftest: the both-family profile's round trips, six live cases
// (local, SOCKS and remote rules on loopback and on every interface of both families) handed to
// the driver's probes by marker files, then Restart of the last window from its record; "SELFTEST
// PASS" and status 0. forwarding/gateway_forwarding_selftest: one local rule on loopback and on
// every interface, IPv4 and with APP_GATEWAY_IPV6=1 IPv6 (APP_GATEWAY_IPV6_ONLY=1 keeps only
// those), likewise. A failure of either stops every terminal window's session, prints "FAIL
// <description>" and ends with 1.
Task<> bothForwardingSelftest(AppModel &model, bool);
Task<> gatewayForwardingSelftest(AppModel &model, bool);
// forwarding/forwarding_snapshots: "forwarding", three typed rules through Save and Load, then
// the Tunnels page in both appearances with focus; "forwarding-both-layout", the page with three
// both-family rules in both appearances. "SNAPSHOT done <directory>" and status 0; a failure
// stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> forwardingSnapshots(AppModel &model, const std::string &directory, bool);
Task<> bothForwardingSnapshots(AppModel &model, const std::string &directory, bool);
// transfers/transfer_snapshots: the key's checks ("transfers" the plain transfer checks,
// "transfers-auth" the password-authenticated ones), the four File Transfer captures, "SNAPSHOT
// done <directory>" and status 0; a failure stops every terminal window's session, prints "FAIL
// <description>" and ends with 1.
Task<> transferSnapshots(AppModel &model, const std::string &directory, bool);
// transfers/sftp_console_snapshots: the console's checks ("sftp-console" in full with its two
// captures, "sftp-console-retry" quit, Restart and Disconnect only), every terminal window's
// session stopped, "SNAPSHOT done <directory>" and status 0; a failure stops every terminal
// window's session, prints "FAIL <description>" and ends with 1.
Task<> sftpConsoleSnapshots(AppModel &model, const std::string &directory, bool);
// transfers/sftp_resume_checks: the seven resume checks, the four File Transfer captures,
// "SNAPSHOT done <directory>" and status 0 with the transfer windows left as they are; a failure
// stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> sftpResumeChecks(AppModel &model, const std::string &directory, bool);
// transfers/transfer_time_snapshots, transfers/transfer_retry_errors and
// transfers/recursive_transfers (the last reading APP_RECURSIVE_CASE): the suite's checks and
// its two captures, every terminal window's session stopped, "SNAPSHOT done <directory>" and
// status 0; a failure stops every terminal window's session, prints "FAIL <description>" and
// ends with 1.
Task<> transferTimeSnapshots(AppModel &model, const std::string &directory, bool);
Task<> transferRetryErrorSnapshots(AppModel &model, const std::string &directory, bool);
Task<> recursiveTransferSnapshots(AppModel &model, const std::string &directory, bool);
// transfers/download_link_policy: links inside a tree, as a tree's root and among a batch's
// sources refused with nothing published, a tree of regular files published privately, and the
// sources, links, stage, trust and agent left as they were; its PASS lines, every terminal
// window's session stopped, "SNAPSHOT done <directory>" and status 0; a failure stops every
// terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> downloadLinkPolicyChecks(AppModel &model, const std::string &directory, bool);
// transfers/batch_downloads (APP_BATCH_DOWNLOAD_REMAINING=1: the later phases only): the
// two-line form, Restart, failing sources, a cancelled and a conflicting batch, the 32-file
// maximum and the preflight refusals; its PASS lines, six captures of the File Transfer window,
// "SNAPSHOT done <directory>" and status 0; a failure stops every terminal window's session,
// prints "FAIL <description>" and ends with 1.
Task<> batchDownloadSnapshots(AppModel &model, const std::string &directory, bool);
// transfers/directory_downloads (APP_DIRECTORY_DOWNLOAD_CASE=collision-only: the staging
// collision alone): a folder published privately, Restart refused and replayed, Cancel, a missing
// folder and a file publishing nothing, trees past the limits refused, stages raced; its PASS
// lines, two captures, "SNAPSHOT done <directory>" and status 0; a failure stops every terminal
// window's session, prints "FAIL <description>" and ends with 1.
Task<> directoryDownloadSnapshots(AppModel &model, const std::string &directory, bool);
// transfers/batch_transfer_snapshots, transfers/literal_downloads: two files uploaded into one
// folder, restarted, refused onto a file and refused for bad sources, with two captures; a
// file and a folder with backslash names downloaded by those names, with none. Their PASS
// lines, every terminal window's session stopped, "SNAPSHOT done <directory>" and status 0; a
// failure stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> batchTransferSnapshots(AppModel &model, const std::string &directory, bool);
Task<> literalDownloadChecks(AppModel &model, const std::string &directory, bool);
// transfers/existing_downloads: a batch merged into an existing folder under Skip and Replace
// and the captured Replace restarted, then single sources, a link in the way, a missing source,
// Cancel and a moved destination publishing nothing; its PASS lines, the File Transfer window
// captured twice, "SNAPSHOT done <directory>" and status 0; a failure stops every terminal
// window's session, prints "FAIL <description>" and ends with 1.
Task<> existingFolderDownloadChecks(AppModel &model, const std::string &directory, bool);
// transfers/mixed_downloads (APP_MIXED_DOWNLOAD_PHASE, absent meaning "all"): the phase's
// blocks in order, then the one-line refusal with its two captures and the closing checks; its
// PASS lines, every terminal window's session stopped, "SNAPSHOT done <directory>" and status 0;
// a block not built yet or a failure stops every terminal window's session, prints
// "FAIL <description>" and ends with 1.
Task<> mixedDownloadSnapshots(AppModel &model, const std::string &directory, bool);
// transfers/mixed_uploads: the main mixed upload and its captured Restart, a non-directory
// target, the observed partial Cancel, the preflight refusals and the closing checks; its PASS
// lines, every terminal window's session stopped, "SNAPSHOT done <directory>" and status 0; a
// failure stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> mixedUploadSnapshots(AppModel &model, const std::string &directory, bool);
// transfers/wildcard_downloads and transfers/wildcard_uploads (the latter reading
// APP_LITERAL_UPLOAD_LAYOUT_ONLY, with which only its two layout captures are taken): the three
// literal-name cases with their six captures and the final checks, every terminal window's
// session stopped, "SNAPSHOT done <directory>" and status 0; a failure stops every terminal
// window's session, prints "FAIL <description>" and ends with 1.
Task<> wildcardDownloadSnapshots(AppModel &model, const std::string &directory, bool);
Task<> wildcardUploadSnapshots(AppModel &model, const std::string &directory, bool);

// serial/serial_binding_snapshots: the Windows serial sessions bound in the device-binding
// panel, its layout and content renders, the mapped review with its captures, the import, Undo
// and Redo; the PASS and MANUAL lines, "SNAPSHOT done <directory>" and status 0; a failure stops
// every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> serialBindingSnapshots(AppModel &model, const std::string &directory, bool);
// serial/serial_break_snapshots: Break on the fixture's two pseudo-terminal lines through trelk,
// a fake helper's driver error and time-out, a local shell and a line that never opened; two
// PASS lines, eight captures, every session stopped, "SNAPSHOT done <directory>" and status 0;
// a failure stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> serialBreakSnapshots(AppModel &model, const std::string &directory, bool);
// serial/serial_device_snapshots: a second model over a scripted device list in a configuration
// window of its own: the Session page's automatic scans, choices, Save and Load, and a manual
// refresh; ten PASS lines, two captures, "SNAPSHOT done <directory>" and status 0; a failure
// prints "FAIL <description>" and ends with 1.
Task<> serialDeviceSnapshots(AppModel &model, const std::string &directory, bool);

// rekey/manual_rekey_snapshots: two pinned SSH command sessions with their manual exchanges,
// ownership, traffic, end and captured Restart, the Event Log in both appearances; then four
// fake helpers' failed exchanges, the local and serial refusals and the key-exchange page, each
// in both appearances; every session disconnected, "SNAPSHOT done <directory>" and status 0; a
// failure stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> manualRekeySnapshots(AppModel &model, const std::string &directory, bool);

// rekey/manual_rekey_disconnect: a fake helper's capability, one request left pending and a
// Disconnect that must clear the control and reap the helper; "PASS …; SNAPSHOT done
// <directory>" and status 0; a failure stops every terminal window's session, prints "FAIL
// <description>" and ends with 1.
Task<> manualRekeyDisconnect(AppModel &model, const std::string &directory, bool);

// rekey/ssh_rekey_snapshots: the Kex page's limit fields typed into, an invalid Return refused,
// clearing and zero; the limits through every store, a live data exchange, a captured Restart
// and an explicit zero; the page for four variants in both appearances; every session
// disconnected, "SNAPSHOT done <directory>" and status 0; a failure stops every terminal
// window's session, prints "FAIL <description>" and ends with 1.
Task<> sshRekeySnapshots(AppModel &model, const std::string &directory, bool);

// clipboard/mouse_preset_snapshots: the button preset through Save, Load, reload, archive, Local
// Terminal, live Cancel and Apply and Restart; the selection page for each preset in both
// appearances, each followed by the preset routing check; "SNAPSHOT done <directory>" and
// status 0; a failure stops every terminal window's session, prints "FAIL <description>" and
// ends with 1.
Task<> mousePresetSnapshots(AppModel &model, const std::string &directory, bool);
// clipboard/mouse_target_snapshots: the paste target and its name through Save, Load, reload,
// archive, Local Terminal, live Cancel and Apply, a captured Restart and a missing serial
// device's Open; the Copy page for each target in both appearances, each followed by the
// routing check under Compromise and xterm; a blank name refused and captured; the queue check
// of each target; "SNAPSHOT done <directory>" and status 0; a failure stops every terminal
// window's session, prints "FAIL <description>" and ends with 1.
Task<> mouseTargetSnapshots(AppModel &model, const std::string &directory, bool);
// clipboard/mouse_target_extras: an empty selection target pasting nothing and reading no
// system clipboard; a draft with all three named clipboards, its Copy page captured at the top
// and with the Insert name field scrolled into view, in both appearances, the frame unchanged;
// the same ends.
Task<> mouseTargetExtraSnapshots(AppModel &model, const std::string &directory, bool);
// clipboard/named_clipboard_snapshots: "named-clipboard", both shortcut modes named through
// every saved and live road and a captured Restart; the Copy page valid and with a blank name
// refused; named copy and paste across terminals, exact and missing names, an ended source and
// fresh banks, names saved without contents, the 32-name limit, the queue and overlap.
// clipboard/selection_clipboard_snapshots: "selection-clipboard", both modes selection through
// the same roads, the private clipboard kept by live edits and empty after Restart; the Copy
// page; two terminals' private clipboards, 60 exact bytes, the ended guard, the queue. Both:
// "SNAPSHOT done <directory>" and status 0; a failure stops every terminal window's session,
// prints "FAIL <description>" and ends with 1.
Task<> namedClipboardSnapshots(AppModel &model, const std::string &directory, bool);
Task<> selectionClipboardSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/windows_mouse_snapshots: "windows-mouse", the MouseIsXterm export reviewed beside
// a seeded "Compromise" with the Windows preset, captured, cancelled, imported with Replace
// Existing (identity, reload, archive, Default Settings as Compromise), undone, redone, the
// source kept and an invalid-only export refused; then each imported preset's Selection page in
// both appearances and its routing check. "windows-mousepaste", the same flow for MousePaste
// (Default Settings as no action), each imported target's Copy page and its routing checks under
// Compromise and xterm. Both: "SNAPSHOT done <directory>" and status 0; a failure stops every
// terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> windowsMouseSnapshots(AppModel &model, const std::string &directory, bool);
Task<> windowsMousePasteSnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/windows_clipboard_snapshots: "windows-clipboard", the CtrlShiftIns and CtrlShiftCV
// export reviewed beside a seeded "Clipboard migration" with Insert on the system clipboard,
// captured, cancelled, imported with Replace Existing (identity, each session's own choices, a
// named clipboard kept by name, reload, archive, the Windows defaults in a fresh draft), undone,
// redone, the source kept and an invalid-only export refused; then the Copy page of three
// imported sessions in both appearances, each followed by its chords pressed into a raw od child.
// "SNAPSHOT done <directory>" and status 0; a failure stops every terminal window's session,
// prints "FAIL <description>" and ends with 1.
Task<> windowsClipboardSnapshots(AppModel &model, const std::string &directory, bool);
// clipboard/mouse_pointer_snapshots: the Window/Appearance page with the hide-pointer option off
// and on, light then dark, the frame unchanged; the PASS line, "SNAPSHOT done <directory>" and
// status 0; a failure prints "FAIL <description>" and ends with 1 (no session was started).
Task<> mousePointerSnapshots(AppModel &model, const std::string &directory, bool);
// clipboard/backpressure_suites: per appearance a window whose session refused a 4 MiB + 1
// paste, with a rendering preview fed below its child's output, captured with focus and its
// text rows found light in the capture; every terminal window's session stopped, "SNAPSHOT done
// <directory>" and status 0. A launch error prints "SNAPSHOT failed: <error value>", a row
// missing "SNAPSHOT failed: terminal row <n> missing from window capture", a missing window or
// canvas nothing; each ends with 1.
Task<> backpressureSnapshots(AppModel &model, const std::string &directory, bool);

// clipboard/clipboard_shortcut_suite: the self-test's run with the Copy page captured between
// the live roads and the keyboard check, the choice off and on in both appearances with the
// frame unchanged; "SNAPSHOT done <directory>" (with APP_CLIPBOARD_REMAINING_ONLY=1 the
// retained-session checks alone and "SELFTEST PASS") and status 0; a failure stops every
// terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> clipboardShortcutChecks(AppModel &model, const std::string &directory, bool insertMode);
// clipboard/clipboard_no_action_snapshots: both clipboard-shortcut modes "none" through Save,
// Load, reload, archive, Local Terminal, live Cancel, Apply and Apply back and a captured
// Restart; the Copy page with every mode in both appearances, the window and content size fixed;
// the four chords consumed with no clipboard, selection or byte, ended and composing too, and a
// queued 2 MiB paste left whole; one PASS line per stage but the captures', "SNAPSHOT done
// <directory>" and status 0; a failure stops every terminal window's session, prints "FAIL
// <description>" and ends with 1.
Task<> clipboardNoActionSnapshots(AppModel &model, const std::string &directory, bool);
// clipboard/final_output_snapshots: eight immediate shell exits relaunched in one hidden session,
// its Disconnect, then passive Telnet connections to the servers of APP_FINAL_OUTPUT_FIXTURE that
// close at once (with APP_FINAL_OUTPUT_NETWORK_ONLY=1 those alone), one PASS line per stage; the
// last terminal window in both appearances; every terminal window's session stopped, "SNAPSHOT
// done <directory>" and status 0; a failure stops every terminal window's session, prints "FAIL
// <description>" and ends with 1.
Task<> finalOutputSnapshots(AppModel &model, const std::string &directory, bool);

// protocols/telnet_option_snapshots: six Telnet cases through Save, Load, reload and archive to
// the driver's judges (APP_TELNET_FIXTURE), a captured Restart and an excluded proxy; the Telnet
// page active and inactive in both appearances; "SNAPSHOT done <directory>" and status 0; a
// failure stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> telnetOptionSnapshots(AppModel &model, const std::string &directory, bool);
// protocols/transport_preferences_snapshots: the Connection, Data and SSH pages of a draft with
// explicit transport preferences, then the pages of serial, Raw, Telnet and Rlogin drafts, light
// then dark (fourteen captures).
Task<> transportPreferencesSnapshots(AppModel &model, const std::string &directory, bool);
// protocols/rlogin_option_snapshots: four Rlogin cases likewise to the judges of
// APP_CONNECTION_FIXTURE_INFO with their PTYs closed after each end, a captured Restart, four
// refused inputs that start nothing; the Rlogin page in three states and both appearances; the
// same ends.
Task<> rloginOptionSnapshots(AppModel &model, const std::string &directory, bool);
// protocols/protocol_snapshots: the Session page with an SSH draft and the same switched to
// Telnet, the Serial page with unusual framing, both appearances (six captures); "SNAPSHOT done
// <directory>" and status 0, or a failed capture's end.
Task<> protocolSnapshots(AppModel &model, const std::string &directory, bool);
// protocols/proxy_snapshots: "proxy", a SOCKS5 proxy through Save, Load, reload and Default
// Settings, a serial launch carrying it reaped and restarted past a cleared draft, two PASS
// lines; then ("proxy-ui" alone) the Proxy page in both appearances. protocols/
// proxy_exclusion_snapshots: "proxy-exclusions" (APP_CONNECTION_FIXTURE_INFO), the exclusion
// list through storage, direct SSH and its captured Restart, then (APP_PROXY_EXCLUSION_CASE=
// failure-only alone) a prefix pattern refused by the HTTP proxy with no trust stored, its PASS
// lines, the Proxy page in both appearances. Both: "SNAPSHOT done <directory>" and status 0; a
// failure stops every terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> proxySnapshots(AppModel &model, const std::string &directory, bool);
Task<> proxyExclusionSnapshots(AppModel &model, const std::string &directory, bool);

// terminalinput/terminal_input_snapshots: per appearance a preview window with uncommitted
// marked text captured, its composition still there and light in the picture; "SNAPSHOT done
// <directory>" and status 0. A failure prints "SNAPSHOT failed: <reason>" (nothing when no
// window opened) and ends with 1.
Task<> terminalInputSnapshots(AppModel &model, const std::string &directory, bool);
// terminalinput/title_query_suites: the Features page with title-query policies 1 and 2 in both
// appearances (four captures with focus), "SNAPSHOT done <directory>" and status 0.
Task<> titleQuerySnapshots(AppModel &model, const std::string &directory, bool);
// terminalinput/local_mode_extras: a serial Open of a missing device keeping its local modes and
// the helper's diagnostic, the modes through Default Settings into a new model, and the live
// Terminal page of a Local Terminal in both appearances with focus, still reconfiguring and its
// frame unchanged; its PASS line; the local-mode suites' two ends: every terminal window's
// session stopped, "SNAPSHOT done <directory>" and status 0, or the same stop, "FAIL
// <description>" and 1.
Task<> localModeExtras(AppModel &model, const std::string &directory, bool);
// terminalinput/local_mode_snapshots: the local modes through Save, Load, a reload, a Local
// Terminal, a refused live edit, Cancel and a captured Restart; nine python3 line probes, one per
// combination, with their PASS lines; the Terminal page at each value in both appearances with
// focus; the same two ends.
Task<> localModesSnapshots(AppModel &model, const std::string &directory, bool);
// windowbehaviour/application_resize_snapshots: the Terminal/Features page with the
// application-request block on and off, in both appearances with focus; "SNAPSHOT done
// <directory>" and status 0, or a failed capture's end.
Task<> applicationResizeSnapshots(AppModel &model, const std::string &directory, bool);
// windowbehaviour/duplication_snapshots: Duplicate Session on a Local Terminal (its options, its
// own PTY and output, the draft kept; its stop leaving the source's shell running), on an SSH
// session and on an SFTP console of APP_CONNECTION_FIXTURE_INFO's sshd, refused with no window,
// during Change Settings and for a stored transfer request, nothing saved; the local pair in
// both appearances with focus; four PASS lines, every session stopped, "SNAPSHOT done
// <directory>" and status 0; a failure stops every terminal window's session, prints "FAIL
// <description>" and ends with 1.
Task<> duplicationSnapshots(AppModel &model, const std::string &directory, bool);
// windowbehaviour/full_screen_scrollbar_snapshots: the Window page with the full-screen
// scrollbar on and the Window/Behaviour page with Alt-Return on, light then dark, without
// focus; "SNAPSHOT done <directory>" and status 0, or a failed capture's end.
Task<> fullScreenScrollbarSnapshots(AppModel &model, const std::string &directory, bool);

// Services of one family that another family's scenarios call: the model, the template profile
// that points at the caller's fixture, the snapshot folder and whether only the review is wanted.

// windowsimport/policy_import_checks: the Windows single-DES and prefer-known-host-keys import
// checks, the review's two captures, and unless `layoutOnly` the import with its PASS line; the
// imported (or reviewed) profiles by name. Every failure is thrown; nothing ends the process.
Task<std::map<std::string, kit::ConnectionProfile>>
windowsSSH2DESProfiles(AppModel &model, kit::ConnectionProfile templateProfile, std::string directory,
                       bool layoutOnly);
Task<std::map<std::string, kit::ConnectionProfile>>
windowsPreferKnownProfiles(AppModel &model, kit::ConnectionProfile templateProfile, std::string directory,
                           bool layoutOnly);

// windowbehaviour/windows_padding_import: "window-border.reg" previewed (its malformed session
// skipped, nothing saved) and imported; each of its two serial sessions opened on a serial
// fixture, placed on a 2x display when there is one and measured: the padding plus the sunken
// edge as the grid's gap in backing pixels, 80 x 24 in the canvas, the session and the kernel, the
// session saved. Three checks; every session stopped. ProfileError for a missing preview,
// profile, window or canvas, a serial line that never opened, a child that did not exit, or a
// window that did not reach the 2x display.
Task<> windowsTextPaddingImportChecks(AppModel &model, const Check &check);
// windowbehaviour/application_resize_import: "application-resize.reg" previewed (its malformed
// session skipped unechoed, nothing saved; one check) and imported; each of its two serial
// sessions opened on a serial fixture at 80 x 24 and sent ESC [ 8 ; 18 ; 66 t and a marker from
// the line: the opted-in one follows it to 66 x 18, the default one stays (one check each), then
// stopped. Exactly three checks on a normal return. ProfileError "Missing application-resize
// import preview", "Missing imported application-resize profile", "Opening the imported fixture
// requires a logged-in display", "The imported fixture did not open its 80 × 24 PTY" or "The
// serial fixture child did not exit"; other errors pass unchanged.
Task<> applicationResizeImportChecks(AppModel &model, const Check &check);
// clipboard/mouse_preset_routing: the button preset routing check on a byte-echo child under a
// copy of the options (their mouse_is_xterm chooses the preset): SGR reports, the Shift
// override, extend, the context-menu policy and the injected clipboard's pastes, byte for byte;
// prints its PASS line and leaves its window open. Throws ProfileError with the failed step's
// sentence, or a launch, reconfiguration or wait error unchanged.
Task<> mousePresetRouting(AppModel &model, kit::TerminalOptions options);
// clipboard/mouse_target_checks: the paste-target routing check for the target under the
// preset (Compromise or xterm), on the imported options when given (their target must be
// `target`; a named target finds its text only under "Mouse notes"): physical reports, the
// Shift and unreported pastes from the target's clipboard, the menu's system paste, the
// missing, empty and ended paths and no system write, byte for byte; prints its PASS line and
// leaves its window open. Throws ProfileError, or a launch, bank, reconfiguration or wait
// error unchanged.
Task<> mouseTargetInput(AppModel &model, kit::MousePasteTarget target, kit::MouseButtonPreset preset,
                        std::optional<kit::TerminalOptions> importedOptions);

// Check groups of the default self-test's second phase: the model and the check.

// windowbehaviour/live_size_checks: the live terminal size checks on a second model of their own
// whose terminal windows are never shown (the main model untouched): a /bin/sh child reporting
// its PID and PTY size through a drag, Set Size staged and cancelled, Apply beside a current
// sibling window, a refused invalid Apply and its correction with a missing font and no
// scrollbar, a request too large for a small display refused and an Apply keeping a drag: ten
// checks, the child ended and the fixture session stopped on every way out. ProfileError for a
// missing window, canvas, report, size field or sibling, and a child that did not exit; a launch
// error passes on unchanged.
Task<> liveSizeGroup(AppModel &model, const Check &check);
// windowsimport/windows_import_checks: the seven Windows import groups in order (terminal
// settings, dimensions, the opening size editor, resize lock, zoom, application resize, text
// padding), then "sessions.REG" reviewed beside a running local terminal (four sessions, one
// skipped, no secret or host-key value in the report), cancelled, imported with Replace
// Existing over the seeded "Registry Work", undone and redone; the migrated preferences and
// proxy, an archive round trip, the imported session's Windows key path refused before
// anything opens, a damaged file refused and the Windows 1252 name encoding chosen: thirteen
// checks of its own, the review dropped and every session stopped. A delegated group's error,
// ProfileError "Windows import review missing", "Configuration Undo manager missing" or
// "Imported fixture profile missing", and the store, file, archive and preview errors end it.
Task<> windowsImportChecks(AppModel &model, const Check &check);
// hostkeys/host_key_checks: thirteen statements about the native host-key sheet, against seven
// fake helpers (host_key_fixture.h) and one local terminal: only a framed request raises the
// sheet; it sits on its own window with Cancel as its default; a stale id is refused; Return and
// Escape cancel once the sheet has the focus; each accepting button sends its own decision, also
// while another terminal is current; stopping dismisses it; a repeated id fails closed; every
// helper is reaped. Eight windows are opened and none closed. A failed check goes on to the next
// step; the fixture's errors and ProfileError "Native host-key sheet missing" end the group with
// what runs left to the caller; otherwise it ends with every session stopped.
Task<> hostKeyChecks(AppModel &model, const Check &check);
// protocols/protocol_checks: a serial profile's framing and exact baud through Save, Load,
// reload, an archive and a Restart past draft edits (its missing device ending the helper), then
// the four network kinds' default ports through Save, Load and reload: seven checks, every
// session stopped. Store and archive errors pass; ProfileError "Serial fixture window missing"
// when the launch leaves no window.
Task<> protocolChecks(AppModel &model, const Check &check);
// protocols/transport_preferences_checks: a serial profile's explicit transport preferences
// through Save, Load, reload, an archive, the store's version 32, Default Settings and a Restart
// past draft edits, its failing helper reaped; Default Settings blank again and every session
// stopped. Store errors pass; ProfileError "Missing transport test store" without APP_STORE.
Task<> transportPreferencesChecks(AppModel &model, const Check &check);
// protocols/transport_control_checks: the keepalive and terminal-type fields typed into
// natively (zero, empty and an invalid type refused on Return with no window opened), then the
// configuration reset. ProfileError when a field is missing or cannot take the focus.
Task<> transportControlChecks(AppModel &model, const Check &check);
// algorithms/algorithm_warning_checks: fifteen statements about the native algorithm-warning
// sheet, against seven fake helpers (algorithm_warning_fixture.h) and one local terminal, for
// the plain and the cached-key kind: terminal text raises no warning; the sheet sits on its own
// window with the fixed identity, Cancel and Continue Once; a stale id is refused; with the
// focus and Cancel as default, Return and Escape cancel; Continue Once answers only its owner;
// stopping dismisses it; a duplicated, lost or unrequested warning fails closed. Eight windows
// are opened and none closed. A failed check goes on to the next step; the fixture's errors and
// ProfileError "Native algorithm warning missing" end the group with what runs left to the
// caller; otherwise it ends with every session stopped.
Task<> algorithmWarningChecks(AppModel &model, const Check &check);
// algorithms/connection_options_checks: a serial profile with IPv4, agent authentication off
// and no remote PTY through Save, Load and a reload, an archive, Default Settings and a Restart
// past draft edits, its failing helper reaped ("OPTIONS pending: <state> <event log> <terminal
// text>" when a child remains); Default Settings blank again and every session stopped. Store
// and archive errors pass; ProfileError "Missing options fixture window" when the connect leaves
// no current terminal window; a throw skips the clean-up.
Task<> connectionOptionsChecks(AppModel &model, const Check &check);
// algorithms/canonical_connection_checks: a serial draft whose name, device and user carry blanks
// and line breaks, launched raw: the window records the validated profile and the session takes
// its display name as title; a Restart after the draft was replaced keeps that profile; the
// helpers of both launches, failing on the missing device, are reaped: three checks, every
// session stopped. The validation error, or ProfileError "Canonical fixture failed to launch"
// when the launch leaves no current terminal window, ends the group.
Task<> canonicalConnectionChecks(AppModel &model, const Check &check);
// terminalinput/title_query_checks: the title-query policy through Save, Load, a reload and an
// archive, applied live by Change Settings, kept by Restart past a draft edit, then the exact
// reply bytes of policies 2, 0 and 1 set live on one python3 child that exits and is reaped:
// eight checks, every terminal window's session stopped. Store and archive errors, a launch or
// live change refused, and ProfileError "Title policy local terminal missing" end the group.
Task<> titleQueryChecks(AppModel &model, const Check &check);
// terminalinput/terminal_input_checks: eleven checks on a composition model; a raw shell
// fixture in the current terminal window (ProfileError "Missing native chord canvas" without its
// canvas) beside which the configuration window takes Tab, Shift-Tab, Return and Escape and one
// Return opens one serial window that is closed again (ProfileError "Missing Configuration
// shortcut fixture" without that window); the fixture's od reading Control-C, Escape, Return and
// committed UTF-8 exactly; vim saving typed Unicode after a resize (ProfileError "Vim fixture
// did not enter its full-screen editor." when it never draws) and less paging and exiting:
// twenty-three checks. Then with APP_TMUX_TEST_BINARY set the multiplexer checks, else its SKIP line,
// and the MANUAL GATE line. Every fixture session is stopped; the chord window stays open.
// Launch and fixture-file errors pass on unchanged.
Task<> terminalInputChecks(AppModel &model, const Check &check);
// forwarding/authentication_checks: fifteen statements about the native authentication sheet,
// against four fake helpers (authentication_fixture.h) and one local terminal: the first field
// takes the focus; echoed and secure fields sit on their own window; the server's identity and
// the prompt's origin and destination are the application's own text, never the terminal's
// title; a stale id is refused; Return submits exactly what was typed and leaves no secret in a
// field, the terminal or the Event Log; Escape cancels a local prompt; an oversized answer
// disables Continue until corrected; stopping clears and dismisses the sheet; a request with no
// prompt is a continue decision; another terminal keeps running. Five windows are opened and
// none closed. A failed check goes on to the next step; the fixture's errors, ProfileError
// "Missing authentication alert" or "Missing local authentication sheet" and the reply
// encoder's errors end the group with what runs left to the caller; otherwise it ends with
// every session stopped.
Task<> authenticationChecks(AppModel &model, const Check &check);
// clipboard/backpressure_checks: five statements against three python3 children: a 4 MiB + 1
// paste refused with nothing queued; a second paste refused while 2 MiB are queued; Control-C
// dropping the queued paste and reaching the delayed reader; Control-C closing a bracketed paste
// already on the wire before the interrupt (a session in no window, stopped here); a child that
// never reads stopped when its replies overflow 8 MiB. Two windows are opened and every terminal
// window's session stopped. A launch error passes on unchanged.
Task<> backpressureChecks(AppModel &model, const Check &check);
// sessions/multiple_sessions: nine statements about two Local Terminals: independent children
// and output, the key window as the Session-menu target, Apply on the window being changed, a
// Restart of the first window alone with its font, a connect refused for its relative log path,
// the second window's close and the quit cleanup reaping every window's child. The first window
// stays open; ProfileError "Missing first session window" or "Missing second session window"
// when an open leaves no current terminal window.
Task<> multipleSessionChecks(AppModel &model, const Check &check);
// sessions/saved_sessions_scenarios: two serial profiles on a missing device (one named with
// 1,282 characters) replace every saved session, Default Settings included; the configuration
// window's table keeps its fixed row height, carries a native selection, the Down arrow and the
// model's selection both ways, opens the selected row on its double action (the helper ending
// and reaped) and loses its selection with the removed row: seven checks, the short-name
// profile left alone in the store. Store errors pass; ProfileError "Saved-session native table
// missing" without the window or its table.
Task<> savedSessionsChecks(AppModel &model, const Check &check);
// sessions/session_archive_scenarios: "Archive Work" saved beside a running Local Terminal; a
// sessions file replacing it by name reviewed without change and cancelled, then imported with
// the saved id and the font 17.5 across a reload, the terminal still running; Undo, Redo, Undo
// refused after a later edit ("preserved"); the export read back at 0600; "invalid archive"
// refused with nothing changed: nine checks, every session stopped and its child gone. Store,
// archive, file and import errors pass; ProfileError "Configuration has no native Undo manager"
// without the configuration window's undo registry.
Task<> sessionArchiveChecks(AppModel &model, const Check &check);
// sessions/live_settings_scenarios: Change Settings on a Local Terminal: Cancel keeping the
// session and the unsaved draft, only the reconfigurable categories offered, scrollback -1
// refused, font, title, word class and scrollback applied in place (the canvas drawing the font)
// and the word class removed, Restart keeping them, the ended session refusing a change, and a
// raw /bin/sh fixture in no window reading the euro typed under CP1252 as 128: ten checks.
// ProfileError "Missing live settings fixture" without a current session; the fixture's launch
// and character-set change errors pass.
Task<> liveSettingsChecks(AppModel &model, const Check &check);
// performance/live_logging_checks: a local terminal logging raw to "live-first.log" in the data
// folder, its log changed by Cancel, three direct reconfigurations answered cancel, never asked
// and append, an Apply of printable logging with a new title over the file in use, logging off,
// an Apply back and a Restart: seven checks, the restarted session stopped, its window left open.
// Steps up to the last Apply run without a turn of the event loop. ProfileError "Missing live
// logging fixture" without a session; a failed "KEEP" write or a refused append or logging-off
// change ends the group.
Task<> liveLoggingChecks(AppModel &model, const Check &check);
// performance/rendering_checks: a child-less session with nothing blinking in a new window, its
// canvas focused: fewer than 3 paints in 0.4 s once settled, and new output painted within 1 s:
// two checks, the window left open. ProfileError "Rendering fixture window missing" or
// "Rendering fixture canvas missing" (after 2 s) when the fixture is not shown.
Task<> renderingChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app
