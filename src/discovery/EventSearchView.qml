import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Discovery

// The search bar heads the event list. While searching the bar stays at the top; under it the
// page dims until something is typed, then the results list covers it.
Rectangle {
    id: view
    required property EventSearchController controller
    readonly property SearchOverlay overlay: controller.searchController
    color: Theme.color("ColorGray_243_Key")

    EventListView {
        objectName: "eventList"
        anchors.fill: parent
        table: view.controller.tableView
        // Covered rows must not answer a tap on the results or the dimmed page.
        rowsEnabled: !view.overlay.active
        headerPositioning: view.overlay.active ? ListView.OverlayHeader : ListView.InlineHeader
        header: SearchBar {
            id: searchBar
            z: 2
            text: view.overlay.text
            placeholderText: view.controller.searchPlaceholder
            cancelText: view.overlay.cancelTitle
            searching: view.overlay.active
            onEdited: (text) => view.overlay.text = text
            onBegan: view.overlay.active = true
            onSearched: view.controller.searchButtonClicked()
            onCancelled: view.controller.cancelSearch()
            Connections {
                target: view.controller
                function onSearchFocusRequested() { searchBar.focusField() }
            }
        }
    }
    Rectangle {
        objectName: "searchDimming"
        anchors.fill: parent
        anchors.topMargin: 44 // under the search bar
        color: "black"
        opacity: view.overlay.active && !view.overlay.resultsShown ? 0.6 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
        MouseArea { anchors.fill: parent; onClicked: view.overlay.active = false }
    }
    Rectangle {
        objectName: "searchResults"
        visible: view.overlay.resultsShown
        anchors.fill: parent
        anchors.topMargin: 44 // under the search bar
        color: Theme.color("ColorGray_243_Key")
        EventListView {
            anchors.fill: parent
            table: view.overlay.resultsTable
        }
    }
}
