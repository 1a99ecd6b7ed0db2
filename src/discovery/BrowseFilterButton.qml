import QtQuick
import Velari.Shell
import Velari.Discovery

// The browse screen's navigation bar title: the filters chosen, with a down arrow; a tap opens
// the wheels.
Item {
    id: bar
    required property EventBrowseController controller

    BorderImage {
        objectName: "filterButton"
        anchors.centerIn: parent
        width: bar.controller.filterButtonWidth
        height: 30
        border { left: 2; right: 2 }
        source: "image://skin/ImageBGNavbarCityButtonKey"
        Text {
            textFormat: Text.PlainText
            x: 4
            width: parent.width - 4 - 30
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: bar.controller.filterTitle
            color: Theme.color("ColorWhiteKey")
            font: Theme.font("FontNormalBoldKey")
        }
        SkinImage {
            x: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            key: "ImageNavbarArrowKey"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: bar.controller.launchPicker()
        }
    }
}
