#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQmlIntegration>

namespace pylo::hub {

class GlassImageProvider;

// The shader page's picture as a view sees it: generated once, from the event loop, after the
// page is built, then offered as "image://glass/<id>" to the page and to its glass panels until
// the page goes.
class ProceduralPicture : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY readyChanged)

public:
    explicit ProceduralPicture(QObject *parent = nullptr);
    ~ProceduralPicture() override;

    bool isReady() const { return !m_id.isEmpty(); }
    QUrl source() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void readyChanged();

private:
    void generate();

    QPointer<GlassImageProvider> m_provider;
    QString m_id;
};

} // namespace pylo::hub
