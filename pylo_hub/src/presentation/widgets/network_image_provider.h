#pragma once

#include <QColor>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

namespace pylo::hub {

// The pictures inside rich text (article bodies) through the shared ImageLoader, under
// "image://pylonet/". Rich text cannot host an item, so the two things its pictures need are
// in the address: inline icons drawn in a colour at a height, and other pictures at most as
// wide as the column. A picture that cannot be had becomes a transparent pixel, so the text
// shows without it and no QML warning is printed.
class NetworkImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr char kName[] = "pylonet";

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // "image://pylonet/icon/<argb>/<height>/<address>": `url` tinted with `tint`, `height`
    // pixels high, with 2 px of space at either side.
    static QString iconSource(const QUrl &url, const QColor &tint, int height);
    // "image://pylonet/plain/<maxWidth>/<address>": `url` in its own colours, scaled down to
    // `maxWidth` when wider (0: any width).
    static QString pictureSource(const QUrl &url, int maxWidth);

    struct Request {
        bool icon = false;
        QUrl url;
        QColor tint;
        int size = 0; // the icon's height, or the picture's widest
    };
    // The request an id stands for; nullopt for an id of none of the two forms.
    static std::optional<Request> parse(const QString &id);
};

} // namespace pylo::hub
