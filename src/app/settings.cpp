/*
 * Reads and writes the user's choices through a QSettings object made afresh for each access, so
 * no value is cached here. Getters go through value(), which supplies the default for an absent
 * key, and setters through set_value(); both take their store from store(). The getter and the
 * setter of a choice each spell its key, and the two must stay the same or the stored value is no
 * longer found.
 */
#include "app/settings.h"

#include "app/name_template.h"

#include <QSettings>

#include <memory>

namespace {

QString test_file;

std::unique_ptr<QSettings> store()
{
    if (!test_file.isEmpty())
        return std::make_unique<QSettings>(test_file, QSettings::IniFormat);
    // Named here rather than after the application: the program sets no
    // organisation, and the store must not depend on who asks first.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("datamanage"),
                                       QStringLiteral("datamanage"));
}

QVariant value(const char *key, const QVariant &otherwise) { return store()->value(QLatin1StringView(key), otherwise); }

// The temporary store is destroyed at the end of the statement, and QSettings' destructor writes
// out what is pending, so no sync() is needed.
void set_value(const char *key, const QVariant &value) { store()->setValue(QLatin1StringView(key), value); }

} // namespace

void settings_use_file(const QString &ini_path) { test_file = ini_path; }

QString settings_save_folder() { return value("save/folder", QString()).toString(); }

void settings_set_save_folder(const QString &folder) { set_value("save/folder", folder); }

QString settings_save_format()
{
    // With nothing stored this is empty, which is not in save_formats, so the first format is
    // returned. The match is case-sensitive: a stored "XLSX" gives "xls" too.
    const QString stored = value("save/format", QString()).toString();
    return save_formats.contains(stored) ? stored : save_formats.first();
}

void settings_set_save_format(const QString &format)
{
    if (save_formats.contains(format))
        set_value("save/format", format);
}

bool settings_name_template_on() { return value("save/name_template_on", false).toBool(); }

void settings_set_name_template_on(bool on) { set_value("save/name_template_on", on); }

// The default stands in only while the key is absent; a template stored as empty text comes back
// empty.
QString settings_name_template() { return value("save/name_template", default_name_template.toString()).toString(); }

void settings_set_name_template(const QString &name_template) { set_value("save/name_template", name_template); }

bool settings_read_on_plug_in() { return value("read/on_plug_in", false).toBool(); }

void settings_set_read_on_plug_in(bool on) { set_value("read/on_plug_in", on); }

bool settings_save_at_end() { return value("save/at_end", false).toBool(); }

void settings_set_save_at_end(bool on) { set_value("save/at_end", on); }

QStringList settings_known_instruments() { return value("instruments/known", QStringList()).toStringList(); }

void settings_add_known_instrument(const QString &serial)
{
    QStringList known = settings_known_instruments();
    if (serial.isEmpty() || known.contains(serial))
        return;
    known << serial;
    settings_set_known_instruments(known);
}

void settings_set_known_instruments(const QStringList &serials) { set_value("instruments/known", serials); }
