// A controller whose root view is a table view of the main screen's size. It is a table delegate with
// the default answers, so a subclass can make itself the table's delegate; the data source and the
// delegate are left for the subclass (or its owner) to set.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewController.h"

#include <memory>

namespace platform::ui {

class PLATFORM_UI_EXPORT TableViewController : public ViewController, public TableViewDelegate {
public:
    explicit TableViewController(TableStyle style);

    // The root view (loading it on first use); none when a subclass loaded a view of another kind.
    std::shared_ptr<TableView> tableView();

protected:
    void loadView() override;

private:
    TableStyle style_;
};

}  // namespace platform::ui
