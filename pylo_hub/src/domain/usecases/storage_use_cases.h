/*
 * Wraps single settings operations over one shared repository type: reading several keys, writing
 * one and deleting one. Each forwards its arguments and returns the repository's task unchanged,
 * so failures reach the caller as the repository reports them.
 */
#pragma once

#include <memory>

#include "domain/repositories/settings_repository.h"

namespace pylo::hub {

// The settings operations the work-mode choice uses, one object each.
class StorageGetMultipleUseCase {
public:
    explicit StorageGetMultipleUseCase(std::shared_ptr<SettingsRepository> repository)
        : m_repository(std::move(repository)) {}
    // Takes all keys in one call and answers with one map, or one failure for the whole request.
    QCoro::Task<core::Result<SettingsMap>> call(QStringList keys) { return m_repository->getSettings(std::move(keys)); }

private:
    std::shared_ptr<SettingsRepository> m_repository;
};

class StorageSetUseCase {
public:
    explicit StorageSetUseCase(std::shared_ptr<SettingsRepository> repository) : m_repository(std::move(repository)) {}
    // Key and value are taken by value and moved on, so the caller's strings need not outlive the
    // call.
    QCoro::Task<core::Result<core::Unit>> call(QString key, QString value) {
        return m_repository->setSetting(std::move(key), std::move(value));
    }

private:
    std::shared_ptr<SettingsRepository> m_repository;
};

class StorageDeleteUseCase {
public:
    explicit StorageDeleteUseCase(std::shared_ptr<SettingsRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<core::Result<core::Unit>> call(QString key) { return m_repository->deleteSetting(std::move(key)); }

private:
    std::shared_ptr<SettingsRepository> m_repository;
};

// Registered for completeness of the storage family; nothing calls it, so it offers nothing.
class StorageGetUseCase {
public:
    explicit StorageGetUseCase(std::shared_ptr<SettingsRepository> repository) : m_repository(std::move(repository)) {}

private:
    std::shared_ptr<SettingsRepository> m_repository;
};

} // namespace pylo::hub
