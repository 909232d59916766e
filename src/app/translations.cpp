/*
 * Keeps up to two translators installed in the application, one for the program's own texts and
 * one for Qt's. Installing removes what was there first, then takes each translator from its first
 * candidate file that exists and loads. The two pointers own the translators for as long as the
 * application uses them.
 */
#include "app/translations.h"
#include "com/standard_streams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> own, qt;

std::unique_ptr<QTranslator> installed(std::initializer_list<QString> candidates)
{
    auto translator = std::make_unique<QTranslator>();
    // Only the file named: load() would also try shortened names beside it.
    for (const QString &file : candidates)
        if (QFile::exists(file) && translator->load(file)) {
            QCoreApplication::installTranslator(translator.get());
            return translator;
        }
    write_standard_error("no translation found in " +
                         QStringList(candidates).join(QStringLiteral(", ")).toStdString() + '\n');
    return nullptr;
}

} // namespace

void translations_remove()
{
    // A null pointer means nothing was installed, so calling this twice does no harm.
    for (std::unique_ptr<QTranslator> *translator : {&own, &qt})
        if (*translator) {
            QCoreApplication::removeTranslator(translator->get());
            translator->reset();
        }
}

void translations_install(bool chinese, const QString &qt_folder)
{
    translations_remove();
    if (!chinese)
        return;
    // Qt asks the translator installed last first, so a text found in Qt's file wins over the same
    // one here.
    own = installed({QStringLiteral(":/translations/datamanage_zh_CN.qm")});
    qt = installed({QDir(qt_folder).filePath(QStringLiteral("qtbase_zh_CN.qm")),
                    QStringLiteral(":/translations/qtbase_zh_CN.qm")});
}

void translations_install(bool chinese)
{
    translations_install(chinese, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString qt_translation_file() { return qt ? qt->filePath() : QString(); }
