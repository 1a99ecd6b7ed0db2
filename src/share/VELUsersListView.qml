import QtQuick
import Velari.Shell
import Velari.Share

// The accounts a user follows.
Rectangle {
    id: view
    required property VELUsersListController controller
    color: Theme.color("ColorGray_243_Key")

    TableListView {
        objectName: "usersList"
        anchors.fill: parent
        table: view.controller.tableView
        delegate: UserListCellView { }
    }
}
