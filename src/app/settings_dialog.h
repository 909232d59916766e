#pragma once
// The Settings dialog: where Save writes and how it names its files, Read on
// plug-in, Save at the end, and the instruments known so far. It shows the
// values of settings.h and stores them only when the user accepts it. The
// widgets carry object names (save_folder, save_format, name_template_on,
// name_template, name_preview, save_at_end, read_on_plug_in,
// known_instruments, forget_instruments) for tests.
class QWidget;

// Modal over `parent`; true when the user accepted it.
bool settings_dialog_run(QWidget *parent);
