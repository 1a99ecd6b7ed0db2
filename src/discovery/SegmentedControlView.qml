import QtQuick
import Velari.Shell
import Velari.Discovery

// A segment bar: its buttons with their state pictures and titles, the dividers between them,
// and every touch reported to the bar.
Item {
    id: bar
    required property VELSegmentedControl control
    width: control.frame.width
    height: control.frame.height

    Repeater {
        model: bar.control.buttons
        BorderImage {
            id: button
            required property VELButton modelData
            required property int index
            x: modelData.frame.x; y: modelData.frame.y
            width: modelData.frame.width; height: modelData.frame.height
            source: modelData.backgroundKey ? "image://skin/" + modelData.backgroundKey : ""
            border { left: 2; right: 2 }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: button.modelData.title
                color: button.modelData.titleColor
                opacity: button.modelData.titleOpacity
                font: Theme.font(button.modelData.fontKey)
            }
            MouseArea {
                anchors.fill: parent
                enabled: button.modelData.enabled
                property bool inside: true
                onPressed: bar.control.touch(button.index, VELSegmentedControl.Down)
                onPositionChanged: (mouse) => {
                    const now = contains(Qt.point(mouse.x, mouse.y))
                    if (now !== inside)
                        bar.control.touch(button.index, now ? VELSegmentedControl.DragInside : VELSegmentedControl.DragOutside)
                    inside = now
                }
                onReleased: (mouse) => {
                    bar.control.touch(button.index, contains(Qt.point(mouse.x, mouse.y)) ? VELSegmentedControl.UpInside : VELSegmentedControl.UpOutside)
                    inside = true
                }
            }
        }
    }
    Repeater {
        model: bar.control.dividerPositions
        Image {
            required property real modelData
            x: modelData
            height: bar.height
            source: "image://skin/" + bar.control.dividerImageKey
        }
    }
}
