#include "presentation/shader/view/procedural_picture.h"

#include <QQmlEngine>
#include <QTimer>

#include "presentation/glass/glass_image_provider.h"
#include "presentation/shader/view/procedural_background.h"

namespace pylo::hub {

ProceduralPicture::ProceduralPicture(QObject *parent) : QObject(parent) {}

ProceduralPicture::~ProceduralPicture() {
    if (m_provider && !m_id.isEmpty())
        m_provider->remove(m_id);
}

QUrl ProceduralPicture::source() const {
    if (m_id.isEmpty())
        return {};
    return QUrl(QStringLiteral("image://%1/%2").arg(GlassImageProvider::kProviderId, m_id));
}

void ProceduralPicture::componentComplete() {
    m_provider = GlassImageProvider::of(qmlEngine(this));
    // The page shows its loading screen first; the picture follows from the event loop, and
    // not at all once the page is gone.
    QTimer::singleShot(0, this, &ProceduralPicture::generate);
}

void ProceduralPicture::generate() {
    if (!m_provider)
        return;
    const QImage image = renderProceduralBackground();
    if (image.isNull())
        return;
    m_id = m_provider->add(image);
    emit readyChanged();
}

} // namespace pylo::hub
