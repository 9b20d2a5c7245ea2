/*
 * Chooses, for each glass panel, between the shared shader program and the fallback. The first
 * panel that has both a window and a state sets the state's loading flag and asks its source for
 * the program, which answers with an error text, empty on success. The answer changes the shared
 * flags first and then the asking panel, whose rebuild turns them into useShader. Separately,
 * every frame of the window refreshes the panel's origin and the window size.
 */
#include "presentation/glass/glass_shader_state.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include "presentation/glass/glass_backdrop.h"

#include "platform/log_channels.h"
#include "utils/input_limits.h"

namespace pylo::hub {

namespace {

const QLoggingCategory &glassChannel() { return core::logChannel(QStringLiteral("PYLO_HUB_LIQUID_GLASS")); }

QString localPathOf(const QUrl &url) {
    // Qt opens resources by a path that starts with a colon: qrc:/a/b.qsb becomes :/a/b.qsb.
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    return {};
}

} // namespace

QString QsbProgramSource::check(const QUrl &program, QQuickWindow *window) {
    if (!window)
        return QStringLiteral("the panel has no window");
    // The renderer the process chose (windows report theirs only once they have drawn).
    if (!QSGRendererInterface::isApiRhiBased(QQuickWindow::graphicsApi()))
        return kSoftwareRenderer;
    return checkPack(program);
}

QString QsbProgramSource::checkPack(const QUrl &program) {
    const QString path = localPathOf(program);
    if (path.isEmpty())
        return QStringLiteral("%1 is not a local program file").arg(program.toString());
    QString notAPack = QStringLiteral("%1 is not a compiled shader pack").arg(program.toString());
    const QFileInfo info(path);
    // A missing file passes on to open(), whose error text says why; a directory is refused here.
    if (info.exists() && !info.isFile())
        return notAPack;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(program.toString(), file.errorString());
    // The one extra byte tells a file exactly at the limit, which passes, from a longer one,
    // without reading the rest.
    const QByteArray bytes = file.read(core::limits::kShaderPackBytes + 1);
    if (bytes.size() > core::limits::kShaderPackBytes)
        return QStringLiteral("%1 is larger than a shader pack may be").arg(program.toString());
    // A compiled shader pack is a compressed stream (its unpacked length, then a zlib header) that
    // opens with its format version. The header is checked first, so garbage is refused quietly,
    // and the length before anything is unpacked.
    if (bytes.size() < 8)
        return notAPack;
    // Going through unsigned char keeps a byte such as 0x9C at 156; a signed char would turn
    // negative and spoil the shifts below.
    const auto byteAt = [&bytes](int i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes.at(i))); };
    // For the bytes 78 9C the low nibble 8 means deflate, and 0x789C = 30876 = 31 * 996 passes the
    // header's checksum.
    const bool zlibHeader = (byteAt(4) & 0x0F) == 8 && ((byteAt(4) << 8) | byteAt(5)) % 31 == 0;
    // The length is big-endian: 00 00 10 00 means 4096 bytes.
    const unsigned length = (byteAt(0) << 24) | (byteAt(1) << 16) | (byteAt(2) << 8) | byteAt(3);
    if (!zlibHeader || length < 8 || length > static_cast<unsigned>(core::limits::kShaderPackBytes))
        return notAPack;
    const QByteArray packed = qUncompress(bytes);
    // qUncompress returns an empty array for damaged data, so that ends here too.
    if (packed.size() < 8)
        return notAPack;
    QDataStream stream(packed);
    qint32 version = 0;
    stream >> version;
    if (version <= 0 || version > 64)
        return notAPack;
    return {};
}

void QsbProgramSource::load(const QUrl &program, QQuickWindow *window, QObject *context,
                            std::function<void(QString error)> done) {
    // Answered from the event loop, like any load: the panel shows its fallback first.
    QTimer::singleShot(0, context, [program, window = QPointer<QQuickWindow>(window), done = std::move(done)] {
        // A window destroyed while the timer waited arrives as null and gets the "no window"
        // answer. If `context` is gone, `done` is not called at all.
        done(check(program, window));
    });
}

GlassShaderState::GlassShaderState(std::shared_ptr<GlassProgramSource> source, QUrl programUrl, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_programUrl(std::move(programUrl)) {}

GlassShaderLink::GlassShaderLink(QQuickItem *parent) : QQuickItem(parent) {}

void GlassShaderLink::setShaderState(GlassShaderState *state) {
    if (m_state == state)
        return;
    m_state = state;
    emit shaderStateChanged();
    // A panel without a window is started by itemChange once it enters one.
    if (window())
        start(window());
    rebuild();
}

QUrl GlassShaderLink::programUrl() const { return m_state ? m_state->programUrl() : QUrl(); }

void GlassShaderLink::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    // The old window's frames must not drive a panel that has left it.
    QObject::disconnect(m_frames);
    if (!value.window)
        return;
    // Any ancestor may move the panel: each frame takes its place before it is drawn.
    m_frames = connect(value.window, &QQuickWindow::afterAnimating, this, &GlassShaderLink::followScene);
    followScene();
    start(value.window);
}

void GlassShaderLink::followScene() {
    if (!window())
        return;
    const QPointF origin = GlassBackdrop::sceneOrigin(this);
    const QSizeF windowSize = window()->size();
    // Unchanged values emit nothing, so bindings are not evaluated again on every frame.
    if (origin == m_sceneOrigin && windowSize == m_windowSize)
        return;
    m_sceneOrigin = origin;
    m_windowSize = windowSize;
    emit sceneChanged();
}

void GlassShaderLink::start(QQuickWindow *window) {
    if (m_started || !m_state)
        return;
    m_started = true;
    GlassShaderState *const state = m_state;
    if (!state->m_loaded && !state->m_loading && !m_failed) {
        // Set before the load is asked for, so a panel starting before the answer does not ask a
        // second time.
        state->m_loading = true;
        rebuild();
        QPointer<GlassShaderLink> self(this);
        // The shared flags are cleared even when this panel is gone by then.
        state->m_source->load(state->m_programUrl, window, state, [state, self](const QString &error) {
            state->m_loading = false;
            if (error.isEmpty())
                state->m_loaded = true;
            else if (error == QsbProgramSource::kSoftwareRenderer)
                qCInfo(glassChannel()).noquote() << kFailurePrefix + error;
            else
                qCWarning(glassChannel()).noquote() << kFailurePrefix + error;
            if (!self)
                return;
            if (!error.isEmpty()) {
                // Only this panel is marked; m_loaded stays false, so a panel started later may
                // try the load again.
                self->m_failed = true;
                emit self->failedChanged();
            }
            self->rebuild();
        });
        return;
    }
    rebuild();
}

void GlassShaderLink::rebuild() {
    const bool use = m_state && m_state->m_loaded && !m_failed;
    if (use == m_useShader)
        return;
    m_useShader = use;
    emit useShaderChanged();
}

// Only the first failure is logged. The shared m_loaded is left alone, so other panels keep their
// shader.
void GlassShaderLink::reportFailure(const QString &error) {
    if (m_failed)
        return;
    qCWarning(glassChannel()).noquote() << kFailurePrefix + error;
    m_failed = true;
    emit failedChanged();
    rebuild();
}

} // namespace pylo::hub
