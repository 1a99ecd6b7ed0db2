import QtQuick
import Velari.Shell
import Velari.Discovery

// The hot-events screen's navigation bar: the segment bar on the left, the city button on the
// right.
Item {
    id: bar
    required property HotEventsController controller
    readonly property VELButton city: controller.chooseCityButton

    SegmentedControlView {
        x: bar.controller.segmentedControl.frame.x
        anchors.verticalCenter: parent.verticalCenter
        control: bar.controller.segmentedControl
    }
    BorderImage {
        x: bar.city.frame.x
        anchors.verticalCenter: parent.verticalCenter
        width: bar.city.frame.width
        height: bar.city.frame.height
        border { left: 2; right: 2 }
        source: "image://skin/" + bar.city.backgroundKey
        opacity: bar.city.enabled ? 1 : 0.6
        Text {
            textFormat: Text.PlainText
            x: 4
            width: parent.width - 19
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: bar.city.title
            color: bar.city.titleColor
            font: Theme.font(bar.city.fontKey)
        }
        Image {
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            source: "image://skin/ImageNavbarArrowKey"
        }
        MouseArea {
            anchors.fill: parent
            enabled: bar.city.enabled
            onClicked: bar.controller.gotoChooseCityController()
        }
    }
}
