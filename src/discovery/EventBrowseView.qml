import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Discovery

// The chosen city's events and, over them when opened, the three filter wheels: the page dims
// (0.8 s), the toolbar and the wheels come down from the top (0.5 s).
Rectangle {
    id: view
    required property EventBrowseController controller
    readonly property PickerDataSource picker: controller.pickerDataSource
    color: Theme.color("ColorGray_243_Key")

    EventListView {
        objectName: "eventList"
        anchors.fill: parent
        visible: view.controller.listVisible
        table: view.controller.tableView
    }

    component Wheel: Tumbler {
        id: wheel
        required property int wheelIndex
        required property int row
        width: 100
        height: 180
        visibleItemCount: 5
        wrap: false
        currentIndex: row
        onCurrentIndexChanged: view.picker.selectRow(wheelIndex, currentIndex)
        delegate: Component {
            Text {
                required property string modelData
                required property int index
                width: 100; height: 35
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                elide: Text.ElideRight
                text: modelData
                font: Theme.font("FontLargeBoldKey")
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
            }
        }
    }

    // The wheels come out from under the navigation bar.
    Item {
        anchors.fill: parent
        clip: true
        // The page dims under the wheels.
        Rectangle {
            id: shadow
            objectName: "pickerShadow"
            anchors.fill: parent
            color: "black"
            opacity: view.controller.pickerShown ? 0.4 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 800; easing.type: Easing.OutQuad } }
            MouseArea { anchors.fill: parent }
        }
        Column {
            objectName: "picker"
            width: parent.width
            height: 44 + 180
            y: view.controller.pickerShown ? 0 : -height
            visible: view.controller.pickerShown || sliding.running
            Behavior on y { NumberAnimation { id: sliding; duration: 500; easing.type: Easing.OutQuad } }

            ToolBar {
                width: parent.width
                height: 44
                Button {
                    objectName: "pickerCancel"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    text: view.controller.pickerButtonTitles[0]
                    onClicked: view.controller.cancelPicker()
                }
                Button {
                    objectName: "pickerConfirm"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    text: view.controller.pickerButtonTitles[1]
                    onClicked: view.controller.confirmPicker()
                }
            }
            Rectangle {
                width: parent.width
                height: 180
                color: "white"
                Row {
                    anchors.centerIn: parent
                    spacing: 5
                    Wheel {
                        objectName: "districtWheel"
                        wheelIndex: PickerDataSource.DistrictWheel
                        model: view.picker.districtNameArray
                        row: view.picker.districtRow
                    }
                    Wheel {
                        objectName: "dayTypeWheel"
                        wheelIndex: PickerDataSource.DayTypeWheel
                        model: view.picker.dayTypeNameArray
                        row: view.picker.dayTypeRow
                    }
                    Wheel {
                        objectName: "typeWheel"
                        wheelIndex: PickerDataSource.TypeWheel
                        model: view.picker.typeNameArray
                        row: view.picker.typeRow
                    }
                }
            }
        }
    }
}
