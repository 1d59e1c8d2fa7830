#pragma once

#include "model/NoteRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Puts a file where each recovery folder of a data folder would go, so that no recovery
// file can be written there, even by root; takes them away again when it goes.
class BlockedRecoveryFolders
{
public:
    explicit BlockedRecoveryFolders(const QString &dataDirectory)
        : m_paths(QStringList{quillo::model::recoveryDirectory(dataDirectory)} +
                  quillo::model::fallbackRecoveryDirectories(dataDirectory))
    {
        for (const QString &path : std::as_const(m_paths)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (file.exists() || !file.open(QIODevice::WriteOnly))
                m_unblocked.append(path);
        }
    }
    ~BlockedRecoveryFolders()
    {
        for (const QString &path : std::as_const(m_paths))
            if (!m_unblocked.contains(path))
                QFile::remove(path);
    }
    BlockedRecoveryFolders(const BlockedRecoveryFolders &) = delete;
    BlockedRecoveryFolders &operator=(const BlockedRecoveryFolders &) = delete;

    // The folders that could not be blocked; none when every one is.
    QStringList unblocked() const { return m_unblocked; }

private:
    QStringList m_paths;
    QStringList m_unblocked;
};
