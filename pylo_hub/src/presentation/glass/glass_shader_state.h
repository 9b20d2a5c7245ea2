#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQmlIntegration>

class QQuickWindow;

namespace pylo::hub {

// Where the glass program comes from. A load answers, later and on the thread that asked,
// an empty text on success or what went wrong.
class GlassProgramSource {
public:
    virtual ~GlassProgramSource() = default;
    virtual void load(const QUrl &program, QQuickWindow *window, QObject *context,
                      std::function<void(QString error)> done) = 0;
};

// Reads the compiled program file and checks that the window's renderer can draw it: Qt's
// software renderer draws no shader effects at all, and a file that is not a compiled shader
// pack is refused before any shader effect sees it.
class QsbProgramSource final : public GlassProgramSource {
public:
    // The answer where no shader can draw: expected on computers without a graphics device,
    // so it is noted rather than warned about.
    static inline const QString kSoftwareRenderer = QStringLiteral("the software renderer draws no shader effects");

    void load(const QUrl &program, QQuickWindow *window, QObject *context, std::function<void(QString error)> done) override;
    // The same checks, at once: empty when the program can be drawn in that window.
    static QString check(const QUrl &program, QQuickWindow *window);
    // Whether the file at `program` (qrc or local) is a compiled shader pack: empty when it is,
    // else why not. Reads at most the pack limit of it.
    static QString checkPack(const QUrl &program);
};

// The glass program of the whole process, loaded once and shared by every glass panel: whether
// it is loaded, and whether a load runs now.
class GlassShaderState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The process has one glass shader state, handed to its pages")
    Q_PROPERTY(QUrl programUrl READ programUrl CONSTANT)

public:
    static inline const QString kProgramUrl = QStringLiteral("qrc:/Pylo/Hub/assets/shaders/liquid_glass.frag.qsb");

    explicit GlassShaderState(std::shared_ptr<GlassProgramSource> source = std::make_shared<QsbProgramSource>(),
                              QUrl programUrl = QUrl(kProgramUrl), QObject *parent = nullptr);

    QUrl programUrl() const { return m_programUrl; }
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }

private:
    friend class GlassShaderLink;
    std::shared_ptr<GlassProgramSource> m_source;
    QUrl m_programUrl;
    bool m_loaded = false;
    bool m_loading = false;
};

// One glass panel's view of the shared program: it starts the load when the panel first has a
// window (unless one runs, the program is there, or this panel's own load failed), and decides
// at each rebuild whether the panel draws the shader or the blurred fallback. Only the panel
// that started a load is rebuilt when it ends; the others follow at their next rebuild.
class GlassShaderLink : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pylo::hub::GlassShaderState *shaderState READ shaderState WRITE setShaderState NOTIFY shaderStateChanged)
    Q_PROPERTY(bool useShader READ useShader NOTIFY useShaderChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QUrl programUrl READ programUrl NOTIFY shaderStateChanged)
    // Where the panel's unrotated box starts in its window, and the window's size, as of the
    // frame being drawn: what the program needs to find the picture behind the panel.
    Q_PROPERTY(QPointF sceneOrigin READ sceneOrigin NOTIFY sceneChanged)
    Q_PROPERTY(QSizeF windowSize READ windowSize NOTIFY sceneChanged)

public:
    static inline const QString kFailurePrefix = QStringLiteral("⚠️ Failed to load shader in LiquidGlassContainer: ");

    explicit GlassShaderLink(QQuickItem *parent = nullptr);

    GlassShaderState *shaderState() const { return m_state; }
    void setShaderState(GlassShaderState *state);
    bool useShader() const { return m_useShader; }
    bool failed() const { return m_failed; }
    QUrl programUrl() const;
    QPointF sceneOrigin() const { return m_sceneOrigin; }
    QSizeF windowSize() const { return m_windowSize; }

    // Decides again, from the shared state as it is now.
    Q_INVOKABLE void rebuild();
    // The shader effect could not draw the program: this panel falls back for good.
    Q_INVOKABLE void reportFailure(const QString &error);

    // Starts the load if this panel may; the panel's window is where it will draw.
    void start(QQuickWindow *window);

signals:
    void shaderStateChanged();
    void useShaderChanged();
    void failedChanged();
    void sceneChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void followScene();

    QPointer<GlassShaderState> m_state;
    QMetaObject::Connection m_frames;
    QPointF m_sceneOrigin;
    QSizeF m_windowSize;
    bool m_started = false;
    bool m_failed = false;
    bool m_useShader = false;
};

} // namespace pylo::hub
