import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Event

// Wish on the left, participate on the right, a line between.
Rectangle {
    id: bar
    required property EventButtonBarView barView
    color: Theme.color("ColorGray_51_Key")

    component BarButton: Item {
        id: button
        required property VELButton control
        required property string label
        required property real labelOpacity
        required property bool loading
        signal tapped()
        x: control.frame.x; y: control.frame.y
        width: control.frame.width; height: control.frame.height
        Item {
            anchors.fill: parent
            visible: !button.control.hidden
            Image {
                anchors.fill: parent
                visible: button.control.backgroundKey !== ""
                source: visible ? "image://skin/" + button.control.backgroundKey : ""
            }
            // The picture, or the day, sits 16 points up, above the label.
            Item {
                width: parent.width
                height: parent.height - 16
                SkinImage {
                    anchors.centerIn: parent
                    key: button.control.imageKey
                }
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: button.control.title
                    color: Theme.color("ColorWhiteKey")
                    font: Theme.font("FontSmallBoldKey")
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: button.control.enabled
                onClicked: button.tapped()
            }
        }
        Text {
            y: 18
            width: parent.width; height: 14
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            visible: !button.control.hidden
            opacity: button.labelOpacity
            text: button.label
            color: Theme.color("ColorWhiteKey")
            font: Theme.font("FontSmallBoldKey")
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 24; height: 24
            running: button.loading
            visible: running
            palette.dark: "white"
        }
    }

    BarButton {
        objectName: "wishButton"
        control: bar.barView.wishButton
        label: bar.barView.labels[0]
        labelOpacity: bar.barView.wishLabelOpacity
        loading: bar.barView.wishLoading
        onTapped: bar.barView.touchWishButton()
    }
    Rectangle {
        x: bar.barView.separatorX
        width: 1; height: 30
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.color("ColorGray_70_Key")
    }
    BarButton {
        objectName: "participateButton"
        control: bar.barView.participateButton
        label: bar.barView.labels[1]
        labelOpacity: bar.barView.participateLabelOpacity
        loading: bar.barView.participateLoading
        onTapped: bar.barView.touchParticipateButton()
    }
}
