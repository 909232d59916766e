#pragma once
// The user's choices that outlive the program, in Qt's own store: the
// registry on Windows (HKEY_CURRENT_USER\Software\datamanage\datamanage),
// ~/.config/datamanage/datamanage.conf on Linux. Each value is read from and
// written to the store at once, so a second window or a crash loses nothing.
// GUI thread only.
#include <QString>
#include <QStringList>

// Points the store at an INI file instead of the user's own (tests: neither
// QSettings::setPath nor the standard paths' test mode reaches the registry).
// Empty: the user's own store again.
void settings_use_file(const QString &ini_path);

// The folder Save last wrote into; empty before the first Save.
QString settings_save_folder();
void settings_set_save_folder(const QString &folder);

// The formats Save offers, as the file name's extension, the default first.
inline const QStringList save_formats{QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")};
// The format Save last wrote, one of save_formats; "xls" when none is stored
// or the store holds something else.
QString settings_save_format();
// Any other value than save_formats' is not stored.
void settings_set_save_format(const QString &format);

// Whether Save proposes a name made by the template (name_template.h); off
// until the user turns it on.
bool settings_name_template_on();
void settings_set_name_template_on(bool on);
// The template, default_name_template until the user changes it.
QString settings_name_template();
void settings_set_name_template(const QString &name_template);

// Read as soon as an instrument is plugged in; off by default.
bool settings_read_on_plug_in();
void settings_set_read_on_plug_in(bool on);

// Save by itself when a download ends (in the last folder and format, named
// by the template); off by default.
bool settings_save_at_end();
void settings_set_save_at_end(bool on);

// The USB serial numbers of the instruments that have answered this program,
// in the order they first did.
QStringList settings_known_instruments();
// Adds `serial` at the end unless it is empty or known already.
void settings_add_known_instrument(const QString &serial);
void settings_set_known_instruments(const QStringList &serials);
