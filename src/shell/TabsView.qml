import QtQuick
import QtQuick.Layouts
import Velari.Shell

// Three tabs of screens with their bar, the screens shown modally over them, and the alerts.
Item {
    id: root
    required property TabBarController tabs

    StackLayout {
        anchors.fill: parent
        anchors.bottomMargin: tabBar.visible ? tabBar.height : 0
        currentIndex: root.tabs.selectedIndex
        Repeater {
            model: root.tabs.tabs
            // A tab's screens are made the first time it shows.
            Loader {
                id: tab
                required property NavigationController modelData
                required property int index
                active: root.tabs.shownTabs[index]
                sourceComponent: NavigationStack { navigation: tab.modelData }
            }
        }
    }

    Rectangle {
        id: tabBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 49
        visible: !root.tabs.tabBarHidden
        color: "black"
        Row {
            anchors.fill: parent
            Repeater {
                model: root.tabs.titles
                Item {
                    required property string modelData
                    required property int index
                    width: tabBar.width / 3
                    height: tabBar.height
                    readonly property bool selected: index === root.tabs.selectedIndex
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 4
                        width: 30
                        height: 30
                        source: "image://skin/" + root.tabs.imageKeys[parent.index]
                        opacity: parent.selected ? 1 : 0.55
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 2
                        text: parent.modelData
                        font.pixelSize: 10
                        color: parent.selected ? Qt.rgba(200 / 255, 95 / 255, 75 / 255, 1) : "#aaaaaa"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.tabs.selectedIndex = parent.index
                    }
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.tabs.modalController !== null
        sourceComponent: NavigationStack { navigation: root.tabs.modalController }
    }

    Loader {
        anchors.fill: parent
        active: root.tabs.currentAlert !== null
        sourceComponent: AlertView { alert: root.tabs.currentAlert }
    }
}
