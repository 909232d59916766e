// Writes the window icon as square PNG icons for the hicolor icon theme:
//   icon-png <icon.ico> <output-folder> <size>...
// makes <output-folder>/<size>x<size>/apps/datamanage.png for each size.
// The picture is not square: it keeps its proportions, scaled to fit, and
// stands centred on a transparent square.
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>

namespace {

QImage square_icon(const QImage &picture, int size)
{
    const QImage scaled = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    // copy() fills what lies outside the picture with zeros: transparent.
    return scaled.copy(-(size - scaled.width()) / 2, -(size - scaled.height()) / 2, size, size);
}

} // namespace

int main(int argc, char **argv)
{
    // The ICO reader is a plugin, found through the application's library paths.
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <icon.ico> <output-folder> <size>...\n", argv[0]);
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]), "ICO");
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s as an ICO image\n", argv[0], argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        bool number = false;
        const int size = QByteArray(argv[i]).toInt(&number);
        if (!number || size <= 0) {
            std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QString path = folder + QStringLiteral("/datamanage.png");
        if (!QDir().mkpath(folder) || !square_icon(picture, size).save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    return 0;
}
