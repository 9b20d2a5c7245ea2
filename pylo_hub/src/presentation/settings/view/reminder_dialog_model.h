#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

namespace pylo::hub {

// The reminder dialog's two values: the text of its number field and the slider's position.
// The field takes any lead time from 1 to 1440 minutes; the slider shows 1 to 180 and follows
// the field only for numbers from 1 to 300 (above 180 it stays at 180).
class ReminderDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)
    Q_PROPERTY(int sliderValue READ sliderValue NOTIFY changed)
    // The word after the field's number ("минут" for 15 when the field holds no number).
    Q_PROPERTY(QString unitWord READ unitWord NOTIFY changed)
    // The field's whole number, or -1.
    Q_PROPERTY(int fieldNumber READ fieldNumber NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QVariantList chipMinutes READ chipMinutes CONSTANT)

public:
    static constexpr int kSliderMin = 1;
    static constexpr int kSliderMax = 180;
    static constexpr int kFollowMax = 300;
    static constexpr int kSaveMax = 1440;

    explicit ReminderDialogModel(QObject *parent = nullptr) : QObject(parent) {}

    // The dialog opens on the stored lead time.
    Q_INVOKABLE void reset(int storedMinutes);
    Q_INVOKABLE void textEdited(const QString &text);
    Q_INVOKABLE void sliderMoved(double value);
    Q_INVOKABLE void chipSelected(int minutes);
    // What "Сохранить" stores, or -1 when the field does not hold a number from 1 to 1440.
    Q_INVOKABLE int valueToSave() const;

    QString fieldText() const { return m_fieldText; }
    int sliderValue() const { return m_sliderValue; }
    QString unitWord() const;
    int fieldNumber() const { return parsed().value_or(-1); }
    bool canSave() const { return valueToSave() > 0; }
    QVariantList chipMinutes() const { return {5, 10, 15, 30, 45, 60, 120}; }

signals:
    void changed();

private:
    std::optional<int> parsed() const;

    QString m_fieldText = QStringLiteral("15");
    int m_sliderValue = 15;
};

} // namespace pylo::hub
