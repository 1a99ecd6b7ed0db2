import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Discovery

// The city chooser: the search bar heads the list of cities; while searching, the results list
// covers it.
Rectangle {
    id: view
    required property ChooseCityController controller
    color: Theme.color("ColorGray_243_Key")

    TableListView {
        anchors.fill: parent
        table: view.controller.table
        // Covered rows must not answer a tap on the results.
        rowsEnabled: !view.controller.resultsVisible
        header: SearchBar {
            text: view.controller.searchText
            placeholderText: view.controller.searchPlaceholder
            cancelText: view.controller.searchCancelTitle
            searching: view.controller.searchActive
            onEdited: (text) => view.controller.searchText = text
            onBegan: view.controller.searchActive = true
            onCancelled: view.controller.cancelSearch()
        }
        delegate: CityListCellView { }
    }
    Rectangle {
        visible: view.controller.resultsVisible
        anchors.fill: parent
        anchors.topMargin: 44
        color: Theme.color("ColorGray_243_Key")
        TableListView {
            anchors.fill: parent
            table: view.controller.searchTable
            delegate: CityListCellView { }
        }
    }
}
