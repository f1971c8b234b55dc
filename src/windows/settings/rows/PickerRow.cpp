/*
 * Wraps a combo box whose items carry a value as item data; picks are reported and selections
 * looked up by that value, not by index or text.
 */
#include "windows/settings/rows/PickerRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

PickerRow::PickerRow(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(title, this);
    list_ = new QComboBox(this);
    list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    title_->setBuddy(list_);
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(list_);
    // activated() comes from the user only, never from select().
    connect(list_, &QComboBox::activated, this, [this](int index) { emit picked(list_->itemData(index)); });
}

void PickerRow::setItems(const std::vector<Item>& items)
{
    // Texts count as well as values, so an item that only changed its title still causes a
    // rebuild.
    bool same = int(items.size()) == list_->count();
    for (int i = 0; same && i < list_->count(); ++i)
        same = list_->itemText(i) == items[i].first && list_->itemData(i) == items[i].second;
    if (same)
        return;
    const QSignalBlocker quiet(list_);
    const QVariant shown = list_->currentData();
    list_->clear();
    for (const auto& [text, value] : items)
        list_->addItem(text, value);
    // The shown value is looked up again, so it survives a reordering; if it is gone, findData()
    // gives -1 and nothing is shown. The explicit -1 matters because filling an empty combo box
    // selects its first item.
    list_->setCurrentIndex(shown.isValid() ? list_->findData(shown) : -1);
}

void PickerRow::select(const QVariant& value)
{
    const QSignalBlocker quiet(list_);
    list_->setCurrentIndex(list_->findData(value));
}
