import QtQuick
import QtQuick.Controls
import Velari.Shell
import Velari.Discovery

// The city chooser: the search bar heads the list of cities; while searching, the results list
// covers it.
Rectangle {
    id: view
    required property ChooseCityController controller
    color: Theme.color("ColorGray_243_Key")

    component SearchBar: Rectangle {
        width: 320
        height: 44
        color: Theme.color("ColorGray_243_Key")
        TextField {
            id: field
            x: 8; y: 7
            width: view.controller.searchActive ? 240 : 304
            height: 30
            placeholderText: view.controller.searchPlaceholder
            inputMethodHints: Qt.ImhNoAutoUppercase
            text: view.controller.searchText
            onTextEdited: view.controller.searchText = text
            onActiveFocusChanged: if (activeFocus) view.controller.searchActive = true
        }
        Button {
            visible: view.controller.searchActive
            x: 254; y: 7; width: 60; height: 30
            text: qsTr("取消")
            background: BorderImage {
                source: "image://skin/ImageBGNavbarCityButtonKey"
                border { left: 2; right: 2 }
            }
            onClicked: {
                field.focus = false
                view.controller.cancelSearch()
            }
        }
    }

    TableListView {
        anchors.fill: parent
        table: view.controller.table
        header: SearchBar { }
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
