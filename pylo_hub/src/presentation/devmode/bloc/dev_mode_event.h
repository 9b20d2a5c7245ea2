#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <QString>

namespace pylo::hub {

// The developer's add-ons: when the cabinet opens, on refresh, on leaving the file view and after
// a save or a submission that succeeded.
struct LoadDevAddons {
    static constexpr std::string_view typeName = "LoadDevAddons";
    friend bool operator==(const LoadDevAddons &, const LoadDevAddons &) = default;
};

// The manifest editor's save: `id` absent for a new add-on; the texts are already trimmed.
struct SaveAddon {
    static constexpr std::string_view typeName = "SaveAddon";
    std::optional<QString> id;
    QString name;
    QString slug;
    QString version;
    QString description;
    QString iconUrl;
    friend bool operator==(const SaveAddon &, const SaveAddon &) = default;
    QString textForm() const {
        return QStringLiteral("SaveAddon(id: %1, slug: %2)").arg(id.value_or(QStringLiteral("null")), slug);
    }
};

// Sends an add-on to the administrators for review.
struct SubmitAddon {
    static constexpr std::string_view typeName = "SubmitAddon";
    QString addonId;
    friend bool operator==(const SubmitAddon &, const SubmitAddon &) = default;
    QString textForm() const { return QStringLiteral("SubmitAddon(addonId: %1)").arg(addonId); }
};

// The files of one add-on, for the file view.
struct LoadFiles {
    static constexpr std::string_view typeName = "LoadFiles";
    QString addonId;
    friend bool operator==(const LoadFiles &, const LoadFiles &) = default;
    QString textForm() const { return QStringLiteral("LoadFiles(addonId: %1)").arg(addonId); }
};

// Reading one file's content; no screen asks for it.
struct ReadFileContent {
    static constexpr std::string_view typeName = "ReadFileContent";
    friend bool operator==(const ReadFileContent &, const ReadFileContent &) = default;
};

// A new text file of an add-on.
struct SaveFileEvent {
    static constexpr std::string_view typeName = "SaveFileEvent";
    QString addonId;
    QString path;
    QString content;
    friend bool operator==(const SaveFileEvent &, const SaveFileEvent &) = default;
    QString textForm() const { return QStringLiteral("SaveFileEvent(addonId: %1, path: %2)").arg(addonId, path); }
};

// Deleting one file; no screen asks for it.
struct DeleteFileEvent {
    static constexpr std::string_view typeName = "DeleteFileEvent";
    friend bool operator==(const DeleteFileEvent &, const DeleteFileEvent &) = default;
};

// An uploaded file, its bytes in standard Base64.
struct UploadFileEvent {
    static constexpr std::string_view typeName = "UploadFileEvent";
    QString addonId;
    QString path;
    QString base64;
    friend bool operator==(const UploadFileEvent &, const UploadFileEvent &) = default;
    QString textForm() const { return QStringLiteral("UploadFileEvent(addonId: %1, path: %2)").arg(addonId, path); }
};

using DevModeEvent = std::variant<LoadDevAddons, SaveAddon, SubmitAddon, LoadFiles, ReadFileContent, SaveFileEvent,
                                  DeleteFileEvent, UploadFileEvent>;

} // namespace pylo::hub
