// Writes a square picture in the sizes of a freedesktop icon theme, in the theme's own layout:
//   icon_sizes <picture.png> <theme folder> <icon name> <size>...
// writes <theme folder>/<size>x<size>/apps/<icon name>.png for each size. The sizes are scaled
// down from the picture (by area, with its transparency); a size above the picture's own is
// refused, since a desktop picks the next size down itself and an enlarged icon is only blurred.
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString &message) {
    std::fprintf(stderr, "icon_sizes: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 5)
        return fail(QStringLiteral("usage: icon_sizes <picture.png> <theme folder> <icon name> <size>..."));
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString theme = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);

    QImageReader reader(source);
    QImage picture = reader.read();
    if (picture.isNull())
        return fail(QStringLiteral("%1 cannot be read: %2").arg(source, reader.errorString()));
    if (picture.width() != picture.height())
        return fail(
            QStringLiteral("%1 is %2x%3 pixels; an icon is square").arg(source).arg(picture.width()).arg(picture.height()));
    // Averaged with its alpha premultiplied, a transparent pixel's colour does not bleed into the edge.
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);

    for (int i = 4; i < argc; ++i) {
        bool number = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (!number || size <= 0)
            return fail(QStringLiteral("%1 is not a size in pixels").arg(QString::fromLocal8Bit(argv[i])));
        if (size > picture.width())
            return fail(
                QStringLiteral("%1 is %2 pixels wide, smaller than the size %3").arg(source).arg(picture.width()).arg(size));
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("the folder %1 cannot be made").arg(folder));
        const QImage icon =
            size == picture.width() ? picture : picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString target = QStringLiteral("%1/%2.png").arg(folder, name);
        QImageWriter writer(target, "png");
        if (!writer.write(icon.convertToFormat(QImage::Format_ARGB32)))
            return fail(QStringLiteral("%1 cannot be written: %2").arg(target, writer.errorString()));
    }
    return 0;
}
