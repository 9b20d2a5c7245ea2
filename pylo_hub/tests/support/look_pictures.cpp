#include "look_pictures.h"

#include <cstdlib>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QtTest>

namespace pylo::test {

namespace {

bool channelsDiffer(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance || std::abs(qAlpha(a) - qAlpha(b)) > tolerance;
}

QImage pictureInOneFormat(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); }

} // namespace

PictureDifference comparePictures(const QImage &reference, const QImage &picture, int channelTolerance) {
    PictureDifference out;
    const QImage next = pictureInOneFormat(picture);
    out.marked = next.copy();
    {
        // Faded, so the marks stand out wherever they are.
        QPainter fade(&out.marked);
        fade.fillRect(out.marked.rect(), QColor(255, 255, 255, 150));
    }
    const QImage before = pictureInOneFormat(reference);
    out.sameSize = before.size() == next.size();
    if (!out.sameSize) {
        out.differing = next.width() * next.height();
        return out;
    }
    // A pixel differs when no pixel of the reference at most one pixel away is close to it: a text
    // laid out half a pixel over (its place follows the order in which animations ended) moves
    // the edges of every stroke by a pixel, and is the same text.
    const auto nearAny = [&](int x, int y) {
        const QRgb wanted = reinterpret_cast<const QRgb *>(next.constScanLine(y))[x];
        for (int dy = -1; dy <= 1; ++dy) {
            const int ry = y + dy;
            if (ry < 0 || ry >= before.height())
                continue;
            const auto *row = reinterpret_cast<const QRgb *>(before.constScanLine(ry));
            for (int dx = -1; dx <= 1; ++dx) {
                const int rx = x + dx;
                if (rx >= 0 && rx < before.width() && !channelsDiffer(row[rx], wanted, channelTolerance))
                    return true;
            }
        }
        return false;
    };
    for (int y = 0; y < next.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(next.constScanLine(y));
        auto *mark = reinterpret_cast<QRgb *>(out.marked.scanLine(y));
        for (int x = 0; x < next.width(); ++x) {
            if (channelsDiffer(a[x], b[x], channelTolerance) && !nearAny(x, y)) {
                ++out.differing;
                mark[x] = qRgb(255, 0, 255);
            }
        }
    }
    return out;
}

QImage drawnAfresh(QQuickWindow *window) {
    const QSharedPointer<QQuickItemGrabResult> grab = window->contentItem()->grabToImage();
    if (!grab || !QTest::qWaitFor([&] { return !grab->image().isNull(); }, 10000))
        return {};
    QImage picture(grab->image().size(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(grab->image().devicePixelRatio());
    picture.fill(window->color());
    QPainter painter(&picture);
    painter.drawImage(QPointF(0, 0), grab->image());
    painter.end();
    return picture;
}

QImage settledPicture(QQuickWindow *window, std::chrono::milliseconds bound, bool *settled) {
    QElapsedTimer waited;
    waited.start();
    QImage last = drawnAfresh(window);
    // Still for this many pictures in a row: what a page does a moment after it looks done (the
    // keyboard's mark coming to its first item) is waited for too.
    constexpr int kStillPictures = 4;
    int still = 0;
    while (waited.elapsed() < bound.count()) {
        // Longer than a frame, so that an animation has moved on by the next picture.
        QTest::qWait(120);
        QImage next = drawnAfresh(window);
        still = next == last ? still + 1 : 0;
        if (still >= kStillPictures - 1) {
            *settled = true;
            return next;
        }
        last = std::move(next);
    }
    *settled = false;
    return last;
}

QString checkPicture(const QImage &picture, const QString &referenceFile, const QString &outDir, const QString &name,
                     PictureTolerance tolerance) {
    const QString newFile = outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    const QString diffFile = outDir + QLatin1Char('/') + name + QStringLiteral(".diff.png");
    QDir().mkpath(outDir);
    QFile::remove(newFile);
    QFile::remove(diffFile);
    QImage reference;
    const bool known = QFile::exists(referenceFile) && reference.load(referenceFile);
    const PictureDifference difference = comparePictures(known ? reference : QImage(), picture, tolerance.channel);
    if (known && difference.sameSize && difference.differing <= tolerance.pixels)
        return {};
    // Without alpha (a window is opaque) and at PNG's strongest compression: references stay small.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(newFile, "PNG", 0) ||
        !difference.marked.convertToFormat(QImage::Format_RGB32).save(diffFile, "PNG", 0))
        return QStringLiteral("cannot write %1").arg(newFile);
    if (!known)
        return QStringLiteral("no reference yet: the new picture is %1 (the difference %2); look at it, then accept it "
                              "(scripts/accept-look.sh %3)")
            .arg(newFile, diffFile, name);
    const QString what = difference.sameSize ? QStringLiteral("%1 pixels differ from the reference (more than %2)")
                                                   .arg(difference.differing)
                                                   .arg(tolerance.pixels)
                                             : QStringLiteral("the picture is %1 x %2, the reference %3 x %4")
                                                   .arg(picture.width())
                                                   .arg(picture.height())
                                                   .arg(reference.width())
                                                   .arg(reference.height());
    return QStringLiteral("%1: the new picture is %2, the difference %3, the reference %4")
        .arg(what, newFile, diffFile, referenceFile);
}

} // namespace pylo::test
