#pragma once

#include <QVariant>
#include <QWidget>

#include <utility>
#include <vector>

class QComboBox;
class QLabel;

// A titled pop-up list of choices, each a title and the value it stands for.
// Only the user's picks are announced; a value that matches no item shows no
// item and is never written back.
class PickerRow final : public QWidget {
    Q_OBJECT
public:
    using Item = std::pair<QString, QVariant>;

    explicit PickerRow(const QString& title, QWidget* parent = nullptr);

    // Replaces the items when they differ from the current ones.
    void setItems(const std::vector<Item>& items);
    // Shows the item holding `value`, or none.
    void select(const QVariant& value);

    QLabel* title() const { return title_; }
    QComboBox* list() const { return list_; }

signals:
    void picked(const QVariant& value);

private:
    QLabel* title_;
    QComboBox* list_;
};
