#pragma once

#include <memory>
#include <optional>

#include <QVariantList>

#include "presentation/admin/view/admin_tab_model.h"

namespace pylo::hub {

class AdminApiService;

// Where the news editor gets an item's full HTML: the site's public record of it.
class AdminNewsContentSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The admin page's recipe provides it")

public:
    explicit AdminNewsContentSource(std::shared_ptr<AdminApiService> api, QObject *parent = nullptr)
        : QObject(parent), m_api(std::move(api)) {}

    // The record's "content" (its "news" object's, when it has one); throws on any failure.
    QCoro::Task<QString> content(QString id);

private:
    std::shared_ptr<AdminApiService> m_api;
};

// The news editor tab: the list, the editor's fields and flags, and saving. The HTML field only
// ever holds the item's full content: while it loads, and when it could not be loaded, saving an
// existing item stays disabled (the feed's tag-stripped preview would otherwise replace the
// article). A second save cannot start while one runs, and a created item's id becomes the
// editor's, so saving again changes it instead of creating another.
class AdminNewsEditorModel : public pylo::hub::AdminTabModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pylo::hub::AdminNewsContentSource *contentSource READ contentSource WRITE setContentSource NOTIFY changed)
    Q_PROPERTY(pylo::hub::AdminTabModel::View view READ view NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // {id, title, date, badge, badgeColor, selected}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString editingId READ editingId NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(bool editorOpen READ editorOpen NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString coverUrl READ coverUrl WRITE setCoverUrl NOTIFY changed)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY changed)
    // Whether the full text of the article being edited is in the field.
    Q_PROPERTY(ContentState contentState READ contentState NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)

public:
    enum class ContentState { Ready, Loading, Failed };
    Q_ENUM(ContentState)

    static inline const QString kRequired = QStringLiteral("Заголовок и содержимое обязательны для заполнения");
    static inline const QString kContentFailed = QStringLiteral("Не удалось загрузить полный текст новости");
    static constexpr int kWideLayout = 840;

    explicit AdminNewsEditorModel(QObject *parent = nullptr) : AdminTabModel(parent) {}

    static QString dateLine(const NewsItem &item);
    static QString badgeText(const QString &status);

    AdminNewsContentSource *contentSource() const { return m_source.data(); }
    void setContentSource(AdminNewsContentSource *source);
    View view() const;
    QString errorText() const { return state().errorMessage.value_or(QString()); }
    QVariantList rows() const;
    QString editingId() const { return m_editingId.value_or(QString()); }
    bool creating() const { return m_creating; }
    bool editorOpen() const { return m_editorOpen; }
    QString heading() const;
    QString title() const { return m_title; }
    void setTitle(const QString &v);
    QString coverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString &v);
    QString content() const { return m_content; }
    void setContent(const QString &v);
    ContentState contentState() const { return m_contentState; }
    bool saveEnabled() const;

    Q_INVOKABLE void addNew();
    Q_INVOKABLE void open(const QString &id);
    Q_INVOKABLE void clearForm();
    Q_INVOKABLE void closeEditor();
    // Adds the save; answers the text to show when the form is refused (empty when sent).
    Q_INVOKABLE QString save(int windowWidth);
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void reload();

protected:
    void attached() override;
    void refresh() override;

private:
    static QCoro::Task<> fetch(QPointer<AdminNewsEditorModel> self, QPointer<AdminNewsContentSource> source, QString id,
                               quint64 generation);
    void emptyFields();

    QPointer<AdminNewsContentSource> m_source;
    std::optional<QString> m_editingId;
    bool m_creating = false;
    bool m_editorOpen = false;
    QString m_title;
    QString m_coverUrl;
    QString m_content;
    ContentState m_contentState = ContentState::Ready;
    quint64 m_generation = 0;
    // A save of this editor runs; whether it creates.
    bool m_saving = false;
    bool m_savingNew = false;
};

} // namespace pylo::hub
