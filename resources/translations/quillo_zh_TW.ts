<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>CanvasToolBar</name>
    <message>
        <source>指针 / 退出当前工具</source>
        <translation>指標 / 退出目前工具</translation>
    </message>
    <message>
        <source>画笔</source>
        <translation>畫筆</translation>
    </message>
    <message>
        <source>内擦除</source>
        <translation>內擦除</translation>
    </message>
    <message>
        <source>外擦除</source>
        <translation>外擦除</translation>
    </message>
    <message>
        <source>复制选区</source>
        <translation>複製選取範圍</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>左右分割</source>
        <translation>左右分割</translation>
    </message>
    <message>
        <source>上下分割</source>
        <translation>上下分割</translation>
    </message>
    <message>
        <source>左右合并</source>
        <translation>左右合併</translation>
    </message>
    <message>
        <source>上下合并</source>
        <translation>上下合併</translation>
    </message>
    <message>
        <source>马赛克</source>
        <translation>馬賽克</translation>
    </message>
    <message>
        <source>模糊</source>
        <translation>模糊</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>橢圓</translation>
    </message>
    <message>
        <source>三角形</source>
        <translation>三角形</translation>
    </message>
    <message>
        <source>星形</source>
        <translation>星形</translation>
    </message>
    <message>
        <source>箭头</source>
        <translation>箭頭</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>插入图片</source>
        <translation>插入圖片</translation>
    </message>
    <message>
        <source>撤销 (Ctrl+Z)</source>
        <translation>復原 (Ctrl+Z)</translation>
    </message>
    <message>
        <source>重做 (Ctrl+Y)</source>
        <translation>重做 (Ctrl+Y)</translation>
    </message>
    <message>
        <source>恢复原图</source>
        <translation>還原原圖</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>更多画布工具</source>
        <translation>更多畫布工具</translation>
    </message>
    <message>
        <source>保存 (Ctrl+S)</source>
        <translation>儲存 (Ctrl+S)</translation>
    </message>
</context>
<context>
    <name>ColorPickerPopup</name>
    <message>
        <source>拾色器</source>
        <translation>取色器</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/classification/document_source_classifier</name>
    <message>
        <source>所有支持的文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 文件 (*.pdf);;OFD 文件 (*.ofd)</source>
        <translation>所有支援的檔案 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;影像檔案 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 檔案 (*.pdf);;OFD 檔案 (*.ofd)</translation>
    </message>
    <message>
        <source>支持插入的文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 文件 (*.pdf);;OFD 文件 (*.ofd)</source>
        <translation>可插入的檔案 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;影像檔案 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 檔案 (*.pdf);;OFD 檔案 (*.ofd)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/output_file_transaction</name>
    <message>
        <source>暂存输出不存在，无法发布：%1</source>
        <translation>暫存輸出不存在，無法發佈：%1</translation>
    </message>
    <message>
        <source>无法创建输出目录：%1</source>
        <translation>無法建立輸出資料夾：%1</translation>
    </message>
    <message>
        <source>无法保护已有目标文件：%1。文件可能正被其他程序占用，或当前目录没有修改权限。%2</source>
        <translation>無法保護既有的目標檔案：%1。檔案可能正被其他程式使用，或目前的資料夾沒有修改權限。%2</translation>
    </message>
    <message>
        <source>无法发布输出文件：%1。%2</source>
        <translation>無法發佈輸出檔案：%1。%2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/images/image_read_service</name>
    <message>
        <source>缩略图尺寸无效</source>
        <translation>縮圖尺寸無效</translation>
    </message>
    <message>
        <source>缩略图生成失败</source>
        <translation>縮圖產生失敗</translation>
    </message>
    <message>
        <source>图像读取失败</source>
        <translation>影像讀取失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/startup/cache_usage_registry</name>
    <message>
        <source>无法创建缓存实例登记目录</source>
        <translation>無法建立快取實例登記目錄</translation>
    </message>
    <message>
        <source>缓存正在被其他实例维护，请稍后重试</source>
        <translation>快取正在被其他實例維護，請稍後重試</translation>
    </message>
    <message>
        <source>无法登记缓存使用实例</source>
        <translation>無法登記快取使用實例</translation>
    </message>
    <message>
        <source>未登记缓存实例，跳过清理</source>
        <translation>未登記快取實例，略過清理</translation>
    </message>
    <message>
        <source>其他实例正在访问缓存登记表，跳过清理</source>
        <translation>其他實例正在存取快取登記表，略過清理</translation>
    </message>
    <message>
        <source>其他实例仍在使用缓存，跳过清理</source>
        <translation>其他實例仍在使用快取，略過清理</translation>
    </message>
    <message>
        <source>缓存根目录不可访问</source>
        <translation>快取根目錄無法存取</translation>
    </message>
    <message>
        <source>缓存目录路径异常，跳过清理：%1</source>
        <translation>快取目錄路徑異常，略過清理：%1</translation>
    </message>
    <message>
        <source>无法删除缓存目录：%1</source>
        <translation>無法刪除快取目錄：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/startup/single_instance_coordinator</name>
    <message>
        <source>单实例协调器不能重复启动</source>
        <translation>單一實例協調器不能重複啟動</translation>
    </message>
    <message>
        <source>系统没有提供可写的应用数据目录</source>
        <translation>系統沒有提供可寫入的應用程式資料目錄</translation>
    </message>
    <message>
        <source>应用标识不能为空</source>
        <translation>應用程式識別碼不能為空</translation>
    </message>
    <message>
        <source>转交给已有实例的文件参数过多或过长</source>
        <translation>轉交給現有實例的檔案參數過多或過長</translation>
    </message>
    <message>
        <source>无法创建单实例状态目录：%1</source>
        <translation>無法建立單一實例狀態目錄：%1</translation>
    </message>
    <message>
        <source>无法访问单实例进程锁：%1</source>
        <translation>無法存取單一實例處理程序鎖：%1</translation>
    </message>
    <message>
        <source>已有实例正在启动或退出，无法将请求转交给它，请稍后重试</source>
        <translation>已有實例正在啟動或結束，無法將請求轉交給它，請稍後重試</translation>
    </message>
    <message>
        <source>无法创建单实例通信端点：%1</source>
        <translation>無法建立單一實例通訊端點：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_workspace_facade</name>
    <message>
        <source>工作区资产仓库不能为空</source>
        <translation>工作區資產倉庫不能為空</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/workspace_asset_ownership</name>
    <message>
        <source>已物化页面缺少有效图像资产：%1</source>
        <translation>已實體化的頁面缺少有效的影像資產：%1</translation>
    </message>
    <message>
        <source>贴纸或光栅标注缺少有效图像资产：%1</source>
        <translation>貼圖或點陣註解缺少有效的影像資產：%1</translation>
    </message>
    <message>
        <source>工作区包含无效的图像资产引用</source>
        <translation>工作區包含無效的影像資產參照</translation>
    </message>
    <message>
        <source>无法取得工作区图像资产引用：%1</source>
        <translation>無法取得工作區影像資產參照：%1</translation>
    </message>
    <message>
        <source>无法释放工作区图像资产：%1</source>
        <translation>無法釋放工作區影像資產：%1</translation>
    </message>
    <message>
        <source>资产所有权事务已经结束</source>
        <translation>資產所有權交易已經結束</translation>
    </message>
    <message>
        <source>回滚工作区资产引用失败：%1</source>
        <translation>復原工作區資產參照失敗：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/device_api_client</name>
    <message>
        <source>服务器地址必须是 HTTP 或 HTTPS 根地址，不能包含账号密码、路径、查询参数或片段</source>
        <translation>伺服器位址必須是 HTTP 或 HTTPS 根位址，不能包含帳號密碼、路徑、查詢參數或片段</translation>
    </message>
    <message>
        <source>接入密码只能通过 HTTPS 发送，未发送请求</source>
        <translation>接入密碼只能透過 HTTPS 傳送，未傳送要求</translation>
    </message>
    <message>
        <source>无法创建网络请求</source>
        <translation>無法建立網路要求</translation>
    </message>
    <message>
        <source>操作成功</source>
        <translation>操作成功</translation>
    </message>
    <message>
        <source>后台返回了未知错误</source>
        <translation>後台傳回了未知錯誤</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/device_audit_manager</name>
    <message>
        <source>未绑定</source>
        <translation>未綁定</translation>
    </message>
    <message>
        <source>正在连接</source>
        <translation>正在連線</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>已連線</translation>
    </message>
    <message>
        <source>后台暂不可用</source>
        <translation>後台暫時無法使用</translation>
    </message>
    <message>
        <source>设备未被后台接受</source>
        <translation>裝置未被後台接受</translation>
    </message>
    <message>
        <source>审计模块异常</source>
        <translation>稽核模組異常</translation>
    </message>
    <message>
        <source>已保存的后台地址无效</source>
        <translation>已儲存的後台位址無效</translation>
    </message>
    <message>
        <source>设备绑定正在进行中</source>
        <translation>裝置綁定正在進行中</translation>
    </message>
    <message>
        <source>设备名称不能为空</source>
        <translation>裝置名稱不能為空</translation>
    </message>
    <message>
        <source>请输入至少 8 位设备接入密码</source>
        <translation>請輸入至少 8 位裝置接入密碼</translation>
    </message>
    <message>
        <source>无法取得本机设备码</source>
        <translation>無法取得本機裝置碼</translation>
    </message>
    <message>
        <source>接入密码只能通过 HTTPS 发送。%1 使用未加密的 HTTP，需要管理员确认风险后才能使用。</source>
        <translation>接入密碼只能透過 HTTPS 傳送。%1 使用未加密的 HTTP，需要管理員確認風險後才能使用。</translation>
    </message>
    <message>
        <source>当前绑定的后台未确认本次更换，接入密码未发送到新地址：%1</source>
        <translation>目前綁定的後台未確認本次更換，接入密碼未傳送到新位址：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-domain/logging/runtime_log</name>
    <message>
        <source>请选择保存位置。</source>
        <translation>請選擇儲存位置。</translation>
    </message>
    <message>
        <source>不能把运行日志导出到它自己的位置。</source>
        <translation>不能將執行日誌匯出到它自己的位置。</translation>
    </message>
    <message>
        <source>导出失败，请检查保存位置是否可写。</source>
        <translation>匯出失敗，請檢查儲存位置是否可寫入。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/assets/content_addressed_image_asset_store</name>
    <message>
        <source>图像资产内容哈希无效</source>
        <translation>影像資產內容雜湊無效</translation>
    </message>
    <message>
        <source>图像资产哈希输入不可读</source>
        <translation>影像資產雜湊輸入無法讀取</translation>
    </message>
    <message>
        <source>读取图像资产哈希输入失败：%1</source>
        <translation>讀取影像資產雜湊輸入失敗：%1</translation>
    </message>
    <message>
        <source>图像资产不存在：%1</source>
        <translation>影像資產不存在：%1</translation>
    </message>
    <message>
        <source>无法读取图像资产 %1：%2</source>
        <translation>無法讀取影像資產 %1：%2</translation>
    </message>
    <message>
        <source>图像资产内容哈希校验失败：%1</source>
        <translation>影像資產內容雜湊驗證失敗：%1</translation>
    </message>
    <message>
        <source>图像资产根目录为空</source>
        <translation>影像資產根目錄為空</translation>
    </message>
    <message>
        <source>无法创建图像资产根目录：%1</source>
        <translation>無法建立影像資產根目錄：%1</translation>
    </message>
    <message>
        <source>不能保存空图像资产</source>
        <translation>無法儲存空白的影像資產</translation>
    </message>
    <message>
        <source>图像资产写入在 stage 前由 failpoint 中止</source>
        <translation>影像資產寫入在 stage 前由 failpoint 中止</translation>
    </message>
    <message>
        <source>无法创建图像资产 stage：%1</source>
        <translation>無法建立影像資產 stage：%1</translation>
    </message>
    <message>
        <source>编码图像资产失败：%1</source>
        <translation>影像資產編碼失敗：%1</translation>
    </message>
    <message>
        <source>写入图像资产 stage 失败：%1</source>
        <translation>寫入影像資產 stage 失敗：%1</translation>
    </message>
    <message>
        <source>图像资产写入在 stage 后由 failpoint 中止</source>
        <translation>影像資產寫入在 stage 後由 failpoint 中止</translation>
    </message>
    <message>
        <source>图像资产发布由 failpoint 中止</source>
        <translation>影像資產發佈由 failpoint 中止</translation>
    </message>
    <message>
        <source>无法创建图像资产目录：%1</source>
        <translation>無法建立影像資產目錄：%1</translation>
    </message>
    <message>
        <source>无法原子发布图像资产：%1</source>
        <translation>無法以不可分割的方式發佈影像資產：%1</translation>
    </message>
    <message>
        <source>不能保存空的来源页面资产</source>
        <translation>無法儲存空白的來源頁面資產</translation>
    </message>
    <message>
        <source>无法创建来源页面资产目录：%1</source>
        <translation>無法建立來源頁面資產目錄：%1</translation>
    </message>
    <message>
        <source>来源页面缓存写入在 stage 前由 failpoint 中止</source>
        <translation>來源頁面快取寫入在 stage 前由 failpoint 中止</translation>
    </message>
    <message>
        <source>无法创建来源页面缓存 stage：%1</source>
        <translation>無法建立來源頁面快取 stage：%1</translation>
    </message>
    <message>
        <source>无损编码来源页面缓存失败：%1</source>
        <translation>來源頁面快取無損編碼失敗：%1</translation>
    </message>
    <message>
        <source>写入来源页面缓存失败：%1</source>
        <translation>寫入來源頁面快取失敗：%1</translation>
    </message>
    <message>
        <source>来源页面缓存写入在 stage 后由 failpoint 中止</source>
        <translation>來源頁面快取寫入在 stage 後由 failpoint 中止</translation>
    </message>
    <message>
        <source>来源页面缓存发布由 failpoint 中止</source>
        <translation>來源頁面快取發佈由 failpoint 中止</translation>
    </message>
    <message>
        <source>无法原子发布来源页面缓存：%1</source>
        <translation>無法以不可分割的方式發佈來源頁面快取：%1</translation>
    </message>
    <message>
        <source>来源页面缓存写入异常，已保留当前页面像素</source>
        <translation>來源頁面快取寫入異常，已保留目前頁面的像素</translation>
    </message>
    <message>
        <source>图像资产尺寸与引用元数据不一致</source>
        <translation>影像資產尺寸與參照中繼資料不一致</translation>
    </message>
    <message>
        <source>图像读取失败</source>
        <translation>影像讀取失敗</translation>
    </message>
    <message>
        <source>图像资产尺寸与引用元数据不一致：%1</source>
        <translation>影像資產尺寸與參照中繼資料不一致：%1</translation>
    </message>
    <message>
        <source>来源页面资产尺寸与引用元数据不一致：%1</source>
        <translation>來源頁面資產尺寸與參照中繼資料不一致：%1</translation>
    </message>
    <message>
        <source>来源页面缓存尚不可读取</source>
        <translation>來源頁面快取尚無法讀取</translation>
    </message>
    <message>
        <source>无法重置图像资产读取位置 %1：%2</source>
        <translation>無法重設影像資產讀取位置 %1：%2</translation>
    </message>
    <message>
        <source>图像资产编码无效 %1：%2</source>
        <translation>影像資產編碼無效 %1：%2</translation>
    </message>
    <message>
        <source>来源页面缓存发布失败</source>
        <translation>來源頁面快取發佈失敗</translation>
    </message>
    <message>
        <source>来源页面资产元数据与引用不一致</source>
        <translation>來源頁面資產中繼資料與參照不一致</translation>
    </message>
    <message>
        <source>图像资产头无效 %1：%2</source>
        <translation>影像資產標頭無效 %1：%2</translation>
    </message>
    <message>
        <source>图像资产尺寸与恢复清单不一致：%1</source>
        <translation>影像資產尺寸與復原清單不一致：%1</translation>
    </message>
    <message>
        <source>图像资产引用计数已经为零：%1</source>
        <translation>影像資產參照計數已經為零：%1</translation>
    </message>
    <message>
        <source>无法删除不再引用的图像资产：%1</source>
        <translation>無法刪除不再參照的影像資產：%1</translation>
    </message>
    <message>
        <source>无法清理图像资产 stage：%1</source>
        <translation>無法清除影像資產 stage：%1</translation>
    </message>
    <message>
        <source>无法清理未引用图像资产：%1</source>
        <translation>無法清除未參照的影像資產：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/assets/image_asset_lease</name>
    <message>
        <source>缺少图像资产仓库</source>
        <translation>缺少影像資產倉庫</translation>
    </message>
    <message>
        <source>Cannot lease an invalid image asset</source>
        <translation>無法租用無效的影像資產</translation>
    </message>
    <message>
        <source>不能租用无效的图像资产</source>
        <translation>無法租用無效的影像資產</translation>
    </message>
    <message>
        <source>Failed to retain image asset</source>
        <translation>無法保留影像資產</translation>
    </message>
    <message>
        <source>无法保留图像资产</source>
        <translation>無法保留影像資產</translation>
    </message>
    <message>
        <source>不能接管无效的图像资产引用</source>
        <translation>無法接管無效的影像資產參照</translation>
    </message>
    <message>
        <source>Failed to release image asset</source>
        <translation>無法釋放影像資產</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/document/page_materializer</name>
    <message>
        <source>无法打开 PDF 页面</source>
        <translation>無法開啟 PDF 頁面</translation>
    </message>
    <message>
        <source>PDF 页面渲染失败</source>
        <translation>PDF 頁面轉譯失敗</translation>
    </message>
    <message>
        <source>页面索引无效</source>
        <translation>頁面索引無效</translation>
    </message>
    <message>
        <source>OFD 页面渲染失败</source>
        <translation>OFD 頁面轉譯失敗</translation>
    </message>
    <message>
        <source>无法读取图片页面</source>
        <translation>無法讀取影像頁面</translation>
    </message>
    <message>
        <source>无法读取图片页面：%1</source>
        <translation>無法讀取影像頁面：%1</translation>
    </message>
    <message>
        <source>不支持的页面来源</source>
        <translation>不支援的頁面來源</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/document/source_classifier</name>
    <message>
        <source>未找到文件，请重新选择。</source>
        <translation>找不到檔案，請重新選擇。</translation>
    </message>
    <message>
        <source>无法打开 OFD 文件</source>
        <translation>無法開啟 OFD 檔案</translation>
    </message>
    <message>
        <source>扫描 OFD 正在准备可编辑页面</source>
        <translation>掃描的 OFD 正在準備可編輯頁面</translation>
    </message>
    <message>
        <source>无法打开 PDF 文件</source>
        <translation>無法開啟 PDF 檔案</translation>
    </message>
    <message>
        <source>PDF 没有可用页面</source>
        <translation>PDF 沒有可用的頁面</translation>
    </message>
    <message>
        <source>扫描 PDF 正在准备可编辑页面</source>
        <translation>掃描的 PDF 正在準備可編輯頁面</translation>
    </message>
    <message>
        <source>无法读取图片文件</source>
        <translation>無法讀取影像檔案</translation>
    </message>
    <message>
        <source>当前来源类型不支持直接加载</source>
        <translation>目前的來源類型不支援直接載入</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/export/export_raster_writer_backend</name>
    <message>
        <source>页面图像为空：第 %1 页</source>
        <translation>頁面影像為空：第 %1 頁</translation>
    </message>
    <message>
        <source>JPEG 编码失败：第 %1 页</source>
        <translation>JPEG 編碼失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>JPEG 页面为空：第 %1 页</source>
        <translation>JPEG 頁面為空：第 %1 頁</translation>
    </message>
    <message>
        <source>创建 PDF 页面失败：第 %1 页</source>
        <translation>建立 PDF 頁面失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>创建 PDF 图片对象失败：第 %1 页</source>
        <translation>建立 PDF 影像物件失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>写入 PDF 图片数据失败：第 %1 页</source>
        <translation>寫入 PDF 影像資料失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>生成 PDF 页面内容失败：第 %1 页</source>
        <translation>產生 PDF 頁面內容失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>無法寫入檔案：%1</translation>
    </message>
    <message>
        <source>PDF 保存失败</source>
        <translation>PDF 儲存失敗</translation>
    </message>
    <message>
        <source>PDF 写入失败：%1</source>
        <translation>PDF 寫入失敗：%1</translation>
    </message>
    <message>
        <source>没有可写出的页面</source>
        <translation>沒有可輸出的頁面</translation>
    </message>
    <message>
        <source>创建 PDF 文档失败</source>
        <translation>建立 PDF 文件失敗</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>图像为空</source>
        <translation>影像為空</translation>
    </message>
    <message>
        <source>输出已取消，未修改目标文件</source>
        <translation>輸出已取消，未修改目標檔案</translation>
    </message>
    <message>
        <source>无法写入导出文件：
%1</source>
        <translation>無法寫入匯出檔案：
%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/export/export_service_backend</name>
    <message>
        <source>无法保护已有目标文件：%1</source>
        <translation>無法保護既有的目標檔案：%1</translation>
    </message>
    <message>
        <source>无法发布输出文件：%1</source>
        <translation>無法發佈輸出檔案：%1</translation>
    </message>
    <message>
        <source>PDF 导出失败</source>
        <translation>PDF 匯出失敗</translation>
    </message>
    <message>
        <source>OFD 导出失败</source>
        <translation>OFD 匯出失敗</translation>
    </message>
    <message>
        <source>部分页面未能导出，已保留原有文件：第 %1 页</source>
        <translation>部分頁面未能匯出，已保留原有檔案：第 %1 頁</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/export/multipage_tiff_writer</name>
    <message>
        <source>没有可写出的页面，或页面数超过经典 TIFF 限制</source>
        <translation>沒有可輸出的頁面，或頁數超過傳統 TIFF 的限制</translation>
    </message>
    <message>
        <source>无法写入 TIFF 文件头</source>
        <translation>無法寫入 TIFF 檔頭</translation>
    </message>
    <message>
        <source>TIFF 导出已取消或页面为空</source>
        <translation>TIFF 匯出已取消或頁面為空</translation>
    </message>
    <message>
        <source>无法准备 TIFF 页面数据</source>
        <translation>無法準備 TIFF 頁面資料</translation>
    </message>
    <message>
        <source>TIFF 条带转换失败或内存不足</source>
        <translation>TIFF 條帶轉換失敗或記憶體不足</translation>
    </message>
    <message>
        <source>TIFF 写入失败</source>
        <translation>TIFF 寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 超过 4GB 限制或写入失败</source>
        <translation>TIFF 超過 4GB 限制或寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 超过 4GB 限制</source>
        <translation>TIFF 超過 4GB 限制</translation>
    </message>
    <message>
        <source>TIFF 超过 4GB 限制或元数据写入失败</source>
        <translation>TIFF 超過 4GB 限制或中繼資料寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 元数据写入失败</source>
        <translation>TIFF 中繼資料寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 目录写入失败</source>
        <translation>TIFF 目錄寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 输出已取消，未修改目标文件</source>
        <translation>TIFF 輸出已取消，未修改目標檔案</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/images/image_save_service</name>
    <message>
        <source>源文件路径为空</source>
        <translation>來源檔案路徑為空</translation>
    </message>
    <message>
        <source>源文件不是可写的单页图片，不能用当前页覆盖：%1</source>
        <translation>來源檔案不是可寫入的單頁影像，無法以目前頁面覆寫：%1</translation>
    </message>
    <message>
        <source>当前页无图像</source>
        <translation>目前頁面沒有影像</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>無法寫入 %1</translation>
    </message>
    <message>
        <source>文件已保存，但当前页面可能需要重新打开才能显示最新内容。</source>
        <translation>檔案已儲存，但目前頁面可能需要重新開啟才能顯示最新內容。</translation>
    </message>
    <message>
        <source>当前无文档</source>
        <translation>目前沒有文件</translation>
    </message>
    <message>
        <source>页面索引越界</source>
        <translation>頁面索引超出範圍</translation>
    </message>
    <message>
        <source>未选择保存位置</source>
        <translation>未選擇儲存位置</translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>第 %1 頁</translation>
    </message>
    <message>
        <source>输出文件夹为空</source>
        <translation>輸出資料夾為空</translation>
    </message>
    <message>
        <source>输出文件夹不存在：%1</source>
        <translation>輸出資料夾不存在：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/images/source_image_loader</name>
    <message>
        <source>无法加载预览: %1</source>
        <translation>無法載入預覽: %1</translation>
    </message>
    <message>
        <source>预览第 1 页，共 %1 页：%2（双击打开全部页面）</source>
        <translation>預覽第 1 頁，共 %1 頁：%2（按兩下開啟全部頁面）</translation>
    </message>
    <message>
        <source>预览: %1（双击打开）</source>
        <translation>預覽: %1（按兩下開啟）</translation>
    </message>
    <message>
        <source>不支持的文件类型：%1</source>
        <translation>不支援的檔案類型：%1</translation>
    </message>
    <message>
        <source>无法插入 %1 的第 %2 页：%3</source>
        <translation>無法插入 %1 的第 %2 頁：%3</translation>
    </message>
    <message>
        <source>已将文本层扁平化为图片页面：%1</source>
        <translation>已將文字層平面化為影像頁面：%1</translation>
    </message>
    <message>
        <source>文件未生成可插入页面：%1</source>
        <translation>檔案未產生可插入的頁面：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/ofd/ofdwriter</name>
    <message>
        <source>第 %1 页缺少必要的页面信息，无法生成 OFD。</source>
        <translation>第 %1 頁缺少必要的頁面資訊，無法產生 OFD。</translation>
    </message>
    <message>
        <source>无法创建临时目录</source>
        <translation>無法建立暫存資料夾</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>第 %1 页无法读取图像</source>
        <translation>第 %1 頁無法讀取影像</translation>
    </message>
    <message>
        <source>第 %1 页 JPEG 编码失败</source>
        <translation>第 %1 頁 JPEG 編碼失敗</translation>
    </message>
    <message>
        <source>无页面可导出</source>
        <translation>沒有可匯出的頁面</translation>
    </message>
    <message>
        <source>第 %1 页没有可写出的页面图像</source>
        <translation>第 %1 頁沒有可輸出的頁面影像</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/pdf/pdfiumwrapper</name>
    <message>
        <source>无法打开文件</source>
        <translation>無法開啟檔案</translation>
    </message>
    <message>
        <source>文件格式无效</source>
        <translation>檔案格式無效</translation>
    </message>
    <message>
        <source>文件需要密码</source>
        <translation>檔案需要密碼</translation>
    </message>
    <message>
        <source>未知错误 (%1)</source>
        <translation>未知的錯誤 (%1)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/book_rectification_engine</name>
    <message>
        <source>书籍校正边界无效</source>
        <translation>書籍校正邊界無效</translation>
    </message>
    <message>
        <source>无法按书籍边界提取页面</source>
        <translation>無法按書籍邊界擷取頁面</translation>
    </message>
    <message>
        <source>曲面书页展平失败</source>
        <translation>曲面書頁展平失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/finger_removal</name>
    <message>
        <source>手指清理未完成，已保留当前页面</source>
        <translation>手指清理未完成，已保留目前頁面</translation>
    </message>
    <message>
        <source>未发现可安全清理的边缘手指区域，已保留原图</source>
        <translation>未發現可安全清理的邊緣手指區域，已保留原圖</translation>
    </message>
    <message>
        <source>未能可靠识别手指，已保留原图</source>
        <translation>未能可靠辨識手指，已保留原圖</translation>
    </message>
    <message>
        <source>已清理边缘手指并重建纸张背景；被遮挡文字无法恢复，可从原图重新处理</source>
        <translation>已清理邊緣手指並重建紙張背景；被遮擋文字無法復原，可從原圖重新處理</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/single_page_rectification_engine</name>
    <message>
        <source>单张展平输入图像为空</source>
        <translation>單張展平輸入影像為空</translation>
    </message>
    <message>
        <source>单张展平已取消</source>
        <translation>單張展平已取消</translation>
    </message>
    <message>
        <source>页面实例分割模型不可用</source>
        <translation>頁面實例分割模型無法使用</translation>
    </message>
    <message>
        <source>未识别到可展平的单页</source>
        <translation>未辨識到可展平的單頁</translation>
    </message>
    <message>
        <source>检测到多个页面；可选择分别展平并保留原图，或用展平结果替换原图</source>
        <translation>偵測到多個頁面；可選擇分別展平並保留原圖，或以展平結果取代原圖</translation>
    </message>
    <message>
        <source>页面模型未能生成可靠的四个角点</source>
        <translation>頁面模型未能產生可靠的四個角點</translation>
    </message>
    <message>
        <source>曲面展平不可用，已仅完成四点透视矫正</source>
        <translation>曲面展平無法使用，已僅完成四點透視校正</translation>
    </message>
    <message>
        <source>曲面单页展平失败</source>
        <translation>曲面單頁展平失敗</translation>
    </message>
    <message>
        <source>曲面展平结果缺少可验证的非线性几何映射</source>
        <translation>曲面展平結果缺少可驗證的非線性幾何對應</translation>
    </message>
    <message>
        <source>未能确认页面四角与真实边缘一致</source>
        <translation>未能確認頁面四角與實際邊緣一致</translation>
    </message>
    <message>
        <source>页面四点透视矫正失败</source>
        <translation>頁面四點透視校正失敗</translation>
    </message>
    <message>
        <source>页面透视结果缺少可验证的几何映射</source>
        <translation>頁面透視結果缺少可驗證的幾何對應</translation>
    </message>
    <message>
        <source>拍摄时冻结的单页边界无效</source>
        <translation>拍攝時凍結的單頁邊界無效</translation>
    </message>
    <message>
        <source>页面边界未能生成可靠的四个角点</source>
        <translation>頁面邊界未能產生可靠的四個角點</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/planar_rect_cropper</name>
    <message>
        <source>检测到拍摄透视，已按四条实体边校正</source>
        <translation>偵測到拍攝透視，已依四條實體邊校正</translation>
    </message>
    <message>
        <source>无法创建扶正图像</source>
        <translation>無法建立扶正影像</translation>
    </message>
    <message>
        <source>扶正后的裁剪矩形无效</source>
        <translation>扶正後的裁切矩形無效</translation>
    </message>
    <message>
        <source>方向识别不可用，已保持原方向</source>
        <translation>方向辨識無法使用，已保持原方向</translation>
    </message>
    <message>
        <source>裁剪图像为空</source>
        <translation>裁切影像為空</translation>
    </message>
    <message>
        <source>未找到可靠的平面材料候选区域</source>
        <translation>找不到可靠的平面材料候選區域</translation>
    </message>
    <message>
        <source>候选实体边区域无效</source>
        <translation>候選實體邊區域無效</translation>
    </message>
    <message>
        <source>暂时无法分析文档边界</source>
        <translation>暫時無法分析文件邊界</translation>
    </message>
    <message>
        <source>第 %1 条实体边缺少连续图像证据</source>
        <translation>第 %1 條實體邊缺少連續的影像證據</translation>
    </message>
    <message>
        <source>第 %1 条边受反光或阴影影响，已使用稳定预览边界</source>
        <translation>第 %1 條邊受反光或陰影影響，已使用穩定的預覽邊界</translation>
    </message>
    <message>
        <source>四条实体边无法形成可靠矩形</source>
        <translation>四條實體邊無法構成可靠的矩形</translation>
    </message>
    <message>
        <source>原图实体边界无效</source>
        <translation>原始影像的實體邊界無效</translation>
    </message>
    <message>
        <source>材料存在明显透视或不可见边，请重新摆正</source>
        <translation>材料有明顯透視或看不見的邊，請重新擺正</translation>
    </message>
    <message>
        <source>材料接触或超出画面边缘，请重新摆放</source>
        <translation>材料碰到或超出畫面邊緣，請重新擺放</translation>
    </message>
    <message>
        <source>无法创建透视校正图像</source>
        <translation>無法建立透視校正影像</translation>
    </message>
    <message>
        <source>图像处理出错，无法完成裁剪</source>
        <translation>影像處理出錯，無法完成裁切</translation>
    </message>
    <message>
        <source>内存不足，无法完成裁剪</source>
        <translation>記憶體不足，無法完成裁切</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/tools/page_utility_tool</name>
    <message>
        <source>书页四边界无法建立曲面展平网格</source>
        <translation>書頁四邊界無法建立曲面展平網格</translation>
    </message>
    <message>
        <source>页面边界不足以建立文字结构展平网格</source>
        <translation>頁面邊界不足以建立文字結構展平網格</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/vision/page_instance_model</name>
    <message>
        <source>无法读取 %1</source>
        <translation>無法讀取 %1</translation>
    </message>
    <message>
        <source>JSON 无效: %1 (%2)</source>
        <translation>JSON 無效: %1 (%2)</translation>
    </message>
    <message>
        <source>%1页面实例分割模型包不存在: %2</source>
        <translation>%1頁面實例分割模型套件不存在: %2</translation>
    </message>
    <message>
        <source>性能优先</source>
        <translation>效能優先</translation>
    </message>
    <message>
        <source>质量优先</source>
        <translation>品質優先</translation>
    </message>
    <message>
        <source>页面实例分割模型 manifest 契约无效</source>
        <translation>頁面實例分割模型的 manifest 約定無效</translation>
    </message>
    <message>
        <source>页面实例分割模型包缺少输出契约、标签或许可证</source>
        <translation>頁面實例分割模型套件缺少輸出約定、標籤或授權</translation>
    </message>
    <message>
        <source>页面实例分割模型文件缺失或 SHA-256 不匹配</source>
        <translation>頁面實例分割模型檔案遺失或 SHA-256 不符</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/vision/page_instance_segmenter</name>
    <message>
        <source>输入图片为空</source>
        <translation>輸入影像為空</translation>
    </message>
    <message>
        <source>模型输出缺失或包含 NaN/Inf</source>
        <translation>模型輸出遺失或包含 NaN/Inf</translation>
    </message>
    <message>
        <source>模型输出 shape 与 manifest 契约不一致</source>
        <translation>模型輸出的 shape 與 manifest 約定不一致</translation>
    </message>
    <message>
        <source>模型输出数据长度无效</source>
        <translation>模型輸出資料長度無效</translation>
    </message>
    <message>
        <source>模型输出包含无效或越界页面框</source>
        <translation>模型輸出包含無效或超出範圍的頁面框</translation>
    </message>
    <message>
        <source>页面实例分割处理失败</source>
        <translation>頁面實例分割處理失敗</translation>
    </message>
    <message>
        <source>内存不足，无法缩放输入图片</source>
        <translation>記憶體不足，無法縮放輸入圖片</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-recognition/recognition/recognition_gateway</name>
    <message>
        <source>文字识别暂不可用，请重启软件后重试；若问题持续，请联系技术支持。</source>
        <translation>文字辨識暫時無法使用，請重新啟動軟體後再試；若問題持續，請聯絡技術支援。</translation>
    </message>
    <message>
        <source>文字识别失败，请重试；若问题持续，请联系技术支持。</source>
        <translation>文字辨識失敗，請再試一次；若問題持續，請聯絡技術支援。</translation>
    </message>
    <message>
        <source>条码识别失败，请重试；若问题持续，请联系技术支持。</source>
        <translation>條碼辨識失敗，請再試一次；若問題持續，請聯絡技術支援。</translation>
    </message>
    <message>
        <source>OCR 输入图像为空</source>
        <translation>OCR 輸入影像為空</translation>
    </message>
    <message>
        <source>条码识别输入图像为空</source>
        <translation>條碼辨識輸入影像為空</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/clipboard/clipboardimagewriter</name>
    <message>
        <source>复制失败：图像为空</source>
        <translation>複製失敗：影像為空</translation>
    </message>
    <message>
        <source>复制失败：系统剪贴板不可用</source>
        <translation>複製失敗：系統剪貼簿無法使用</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/nativefiledialoghelper</name>
    <message>
        <source>文件已存在</source>
        <translation>檔案已存在</translation>
    </message>
    <message>
        <source>按所选格式补上扩展名后，文件名变为“%1”，该文件已存在。要替换它吗？</source>
        <translation>依所選格式補上副檔名後，檔名變為「%1」，該檔案已存在。要取代它嗎？</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>取代</translation>
    </message>
    <message>
        <source>另外 %1 个文件</source>
        <translation>另外 %1 個檔案</translation>
    </message>
    <message>
        <source>以下文件格式不受支持，已忽略：</source>
        <translation>以下檔案格式不受支援，已略過：</translation>
    </message>
    <message>
        <source>所选文件格式不受支持，请重新选择：</source>
        <translation>所選檔案格式不受支援，請重新選擇：</translation>
    </message>
    <message>
        <source>不支持的文件格式</source>
        <translation>不支援的檔案格式</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/edit/edit_workspace_presenter</name>
    <message>
        <source>文件夹浏览服务已经安装</source>
        <translation>資料夾瀏覽服務已經安裝</translation>
    </message>
    <message>
        <source>文件夹浏览服务依赖不完整</source>
        <translation>資料夾瀏覽服務的相依元件不完整</translation>
    </message>
    <message>
        <source>浏览批处理服务已经安装</source>
        <translation>瀏覽批次處理服務已經安裝</translation>
    </message>
    <message>
        <source>浏览批处理服务必须非空且没有 QObject parent</source>
        <translation>瀏覽批次處理服務必須非空且沒有 QObject parent</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/welcomepage</name>
    <message>
        <source>开始处理文档</source>
        <translation>開始處理文件</translation>
    </message>
    <message>
        <source>导入文件，或使用高拍仪、扫描仪采集</source>
        <translation>匯入檔案，或使用高拍儀、掃描器擷取</translation>
    </message>
    <message>
        <source>松开鼠标，打开文件 / 文件夹</source>
        <translation>放開滑鼠，開啟檔案 / 資料夾</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>导入来源</source>
        <translation>匯入來源</translation>
    </message>
    <message>
        <source>图片、PDF、OFD 与文件夹批量导入</source>
        <translation>圖片、PDF、OFD 與資料夾批次匯入</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>导入文件夹</source>
        <translation>匯入資料夾</translation>
    </message>
    <message>
        <source>批量图片与混合文档</source>
        <translation>批次圖片與混合文件</translation>
    </message>
    <message>
        <source>高拍仪</source>
        <translation>高拍儀</translation>
    </message>
    <message>
        <source>扫描仪</source>
        <translation>掃描器</translation>
    </message>
    <message>
        <source>连接高拍仪，拍摄文档</source>
        <translation>連接高拍儀，拍攝文件</translation>
    </message>
    <message>
        <source>连接扫描仪，批量扫描</source>
        <translation>連接掃描器，批次掃描</translation>
    </message>
    <message>
        <source>用户协议</source>
        <translation>使用者協議</translation>
    </message>
    <message>
        <source>隐私政策</source>
        <translation>隱私權政策</translation>
    </message>
    <message>
        <source>Copyright © 2026 %1. 保留所有权利。</source>
        <translation>Copyright © 2026 %1. 保留所有權利。</translation>
    </message>
</context>
<context>
    <name>ImageCompareWindow</name>
    <message>
        <source>同屏对比</source>
        <translation>同屏比對</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/shell/mainwindow</name>
    <message>
        <source>文件不存在，无法打开</source>
        <translation>檔案不存在，無法開啟</translation>
    </message>
    <message>
        <source>一次只能打开一个文档，已打开第一个文件。</source>
        <translation>一次只能開啟一份文件，已開啟第一個檔案。</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>就緒</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>檔案(&amp;F)</translation>
    </message>
    <message>
        <source>打开文件(&amp;O)…</source>
        <translation>開啟檔案(&amp;O)…</translation>
    </message>
    <message>
        <source>打开文件夹(&amp;D)…</source>
        <translation>開啟資料夾(&amp;D)…</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>儲存(&amp;S)</translation>
    </message>
    <message>
        <source>打印(&amp;P)…</source>
        <translation>列印(&amp;P)…</translation>
    </message>
    <message>
        <source>导出(&amp;E)…</source>
        <translation>匯出(&amp;E)…</translation>
    </message>
    <message>
        <source>退出(&amp;Q)</source>
        <translation>結束(&amp;Q)</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>編輯(&amp;E)</translation>
    </message>
    <message>
        <source>撤回(&amp;U)</source>
        <translation>復原(&amp;U)</translation>
    </message>
    <message>
        <source>恢复(&amp;R)</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>视图(&amp;V)</source>
        <translation>檢視(&amp;V)</translation>
    </message>
    <message>
        <source>扫描仪采集</source>
        <translation>掃描器擷取</translation>
    </message>
    <message>
        <source>高拍仪采集</source>
        <translation>高拍儀擷取</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>请先打开文档并进入编辑界面。</source>
        <translation>請先開啟文件並進入編輯介面。</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>安全离开结果与待打开来源不匹配，已保留当前文档</source>
        <translation>安全離開結果與待開啟來源不符，已保留目前文件</translation>
    </message>
    <message>
        <source>清空批准结果没有对应的采集会话，已忽略</source>
        <translation>清除核准結果沒有對應的擷取工作階段，已忽略</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>確認結束</translation>
    </message>
    <message>
        <source>确定要退出软件吗？</source>
        <translation>確定要結束軟體嗎？</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>最近打开项不存在，已移除记录</source>
        <translation>最近開啟的項目不存在，已移除記錄</translation>
    </message>
    <message>
        <source>已有换文件请求正在等待确认</source>
        <translation>已有切換檔案的要求正在等待確認</translation>
    </message>
    <message>
        <source>无法打开所选文件夹</source>
        <translation>無法開啟所選資料夾</translation>
    </message>
    <message>
        <source>当前文件类型不受支持，未修改现有文档</source>
        <translation>不支援目前的檔案類型，未修改現有文件</translation>
    </message>
    <message>
        <source>无法启动工作区文档打开任务</source>
        <translation>無法啟動工作區文件開啟工作</translation>
    </message>
    <message>
        <source>此版本尚未提供设备采集</source>
        <translation>此版本尚未提供裝置擷取</translation>
    </message>
    <message>
        <source>返回首页</source>
        <translation>返回首頁</translation>
    </message>
    <message>
        <source>此版本尚未提供同屏对比</source>
        <translation>此版本尚未提供同屏比對</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/shell/mainwindow_capture</name>
    <message>
        <source>已有文档切换请求正在等待确认</source>
        <translation>已有文件切換要求正在等待確認</translation>
    </message>
    <message>
        <source>正在准备采集会话编辑工作区…</source>
        <translation>正在準備擷取工作階段編輯工作區…</translation>
    </message>
    <message>
        <source>新建采集</source>
        <translation>新增擷取</translation>
    </message>
    <message>
        <source>新的采集结果将替换当前文档，是否继续？</source>
        <translation>新的擷取結果將取代目前文件，是否繼續？</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>无法打开采集会话</source>
        <translation>無法開啟擷取工作階段</translation>
    </message>
    <message>
        <source>采集页面已直接移交到编辑器</source>
        <translation>擷取頁面已直接移交到編輯器</translation>
    </message>
    <message>
        <source>采集插页位置已失效，请重新选择</source>
        <translation>擷取插頁位置已失效，請重新選擇</translation>
    </message>
    <message>
        <source>已有文档切换或清空请求正在等待处理</source>
        <translation>已有文件切換或清除要求正在等待處理</translation>
    </message>
    <message>
        <source>待清空的采集会话已经失效</source>
        <translation>待清除的擷取工作階段已經失效</translation>
    </message>
    <message>
        <source>清空当前采集</source>
        <translation>清除目前擷取</translation>
    </message>
    <message>
        <source>将删除页面队列中的 %1 页、相关自动保存结果%2，并开始一个新的空白采集文档。%3此操作不可撤销。</source>
        <translation>將刪除頁面佇列中的 %1 頁、相關自動儲存結果%2，並開始一份新的空白擷取文件。%3此操作無法復原。</translation>
    </message>
    <message>
        <source>，以及编辑器中的对应采集文档</source>
        <translation>，以及編輯器中的對應擷取文件</translation>
    </message>
    <message>
        <source>编辑器中的未保存修改也会被删除。</source>
        <translation>編輯器中的未儲存修改也會被刪除。</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>无法清空当前采集</source>
        <translation>無法清除目前擷取</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/appsettingsdialog</name>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>儲存設定</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/apptopnav</name>
    <message>
        <source>高拍仪采集</source>
        <translation>高拍儀擷取</translation>
    </message>
    <message>
        <source>扫描仪采集</source>
        <translation>掃描器擷取</translation>
    </message>
    <message>
        <source>编辑处理</source>
        <translation>編輯處理</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/browsefilewidget</name>
    <message>
        <source>双击打开</source>
        <translation>按兩下開啟</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/devicemanagementsettingspage</name>
    <message>
        <source>由企业管理员完成一次绑定。绑定后客户端会静默上报，软件升级、覆盖重装和清除普通应用数据都不会解除绑定。</source>
        <translation>由企業管理員完成一次綁定。綁定後用戶端會靜默回報，軟體升級、覆蓋重新安裝和清除一般應用程式資料都不會解除綁定。</translation>
    </message>
    <message>
        <source>企业后台绑定</source>
        <translation>企業後台綁定</translation>
    </message>
    <message>
        <source>连接状态</source>
        <translation>連線狀態</translation>
    </message>
    <message>
        <source>例如：https://audit.example.com 或 http://192.168.1.10:8080</source>
        <translation>例如：https://audit.example.com 或 http://192.168.1.10:8080</translation>
    </message>
    <message>
        <source>服务器地址</source>
        <translation>伺服器位址</translation>
    </message>
    <message>
        <source>例如：财务部扫描电脑</source>
        <translation>例如：財務部掃描電腦</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>裝置名稱</translation>
    </message>
    <message>
        <source>设备码</source>
        <translation>裝置碼</translation>
    </message>
    <message>
        <source>接入密码</source>
        <translation>接入密碼</translation>
    </message>
    <message>
        <source>输入后台设置的设备接入密码</source>
        <translation>輸入後台設定的裝置接入密碼</translation>
    </message>
    <message>
        <source>取消修改</source>
        <translation>取消修改</translation>
    </message>
    <message>
        <source>设备码由系统自动生成，不能手动修改。更换服务器地址或设备名称时，请先点击“修改绑定信息”并输入接入密码。</source>
        <translation>裝置碼由系統自動產生，不能手動修改。更換伺服器位址或裝置名稱時，請先點選「修改綁定資訊」並輸入接入密碼。</translation>
    </message>
    <message>
        <source>绑定后台</source>
        <translation>綁定後台</translation>
    </message>
    <message>
        <source>保存修改</source>
        <translation>儲存修改</translation>
    </message>
    <message>
        <source>修改绑定信息</source>
        <translation>修改綁定資訊</translation>
    </message>
    <message>
        <source>最近验证：%1</source>
        <translation>最近驗證：%1</translation>
    </message>
    <message>
        <source>输入后台地址和接入密码完成绑定</source>
        <translation>輸入後台位址和接入密碼完成綁定</translation>
    </message>
    <message>
        <source>正在验证企业后台连接…</source>
        <translation>正在驗證企業後台連線…</translation>
    </message>
    <message>
        <source>请输入设备接入密码。保存修改时将由企业后台验证，密码不会保存在本机。</source>
        <translation>請輸入裝置接入密碼。儲存修改時將由企業後台驗證，密碼不會儲存在本機。</translation>
    </message>
    <message>
        <source>输入至少 8 位接入密码</source>
        <translation>輸入至少 8 位接入密碼</translation>
    </message>
    <message>
        <source>密码至少需要 8 位</source>
        <translation>密碼至少需要 8 位</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>继续修改</source>
        <translation>繼續修改</translation>
    </message>
    <message>
        <source>使用未加密的 HTTP 连接？</source>
        <translation>使用未加密的 HTTP 連線？</translation>
    </message>
    <message>
        <source>接入密码将以明文发送到以下地址，同一网络中的其他人可能截获它：
%1

建议改用 HTTPS 地址。只有在受信任的内部网络中，才应由管理员确认继续使用 HTTP。</source>
        <translation>接入密碼將以明文傳送到以下位址，同一網路中的其他人可能截取它：
%1

建議改用 HTTPS 位址。只有在受信任的內部網路中，才應由管理員確認繼續使用 HTTP。</translation>
    </message>
    <message>
        <source>我是管理员，仍使用 HTTP</source>
        <translation>我是管理員，仍使用 HTTP</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/helppopup</name>
    <message>
        <source>是一款聚焦「采、编、看」核心流程的全流程图像软件，覆盖图像的采集、编辑与查看。

支持导入 JPG、PNG、TIFF、PDF、OFD 等格式的文件；查看时可旋转、缩放和全屏浏览；编辑时提供色彩模式、文字识别、二维码识别、文字提取、裁剪、水印添加、批量重命名以及多种格式导出等功能。

支持常见的高拍仪和扫描仪，采集时即可对图像进行优化处理。

适用于文档扫描、图片编辑和图像采集等场景，可在 Windows、macOS 和 Linux 上使用，一个入口即可连接多种设备完成扫描。</source>
        <translation>是一款聚焦「採、編、看」核心流程的全流程影像軟體，涵蓋影像的擷取、編輯與檢視。

支援匯入 JPG、PNG、TIFF、PDF、OFD 等格式的檔案；檢視時可旋轉、縮放和全螢幕瀏覽；編輯時提供色彩模式、文字辨識、QR 碼辨識、文字擷取、裁切、浮水印、批次重新命名以及多種格式匯出等功能。

支援常見的高拍儀和掃描器，擷取時即可對影像進行最佳化處理。

適用於文件掃描、圖片編輯和影像擷取等情境，可在 Windows、macOS 和 Linux 上使用，一個入口即可連接多種裝置完成掃描。</translation>
    </message>
    <message>
        <source>图像编辑
  • 旋转 / 翻转 / 自动纠偏
  • 色彩调节（对比度、锐度、清晰度、饱和度）
  • 色彩模式切换（彩色 / 灰度 / 黑白 / 印章红）
  • 框选、专业裁剪、去边框
  • 水印添加

文字与识别
  • 离线文字识别（OCR）
  • 二维码 / 条形码识别
  • 文字提取并导出为 TXT / Word

批量处理
  • 批量旋转、裁剪、色彩优化
  • 批量重命名 / 统一尺寸
  • 多格式批量导出（PNG / JPG / PDF）

文件支持
  • 导入：JPG, PNG, BMP, GIF, WebP, TIFF, PDF, OFD
  • 导出：PNG, JPG, PDF, TXT, DOCX</source>
        <translation>影像編輯
  • 旋轉 / 翻轉 / 自動校正傾斜
  • 色彩調整（對比度、銳利度、清晰度、飽和度）
  • 色彩模式切換（彩色 / 灰階 / 黑白 / 印章紅）
  • 框選、專業裁切、去邊框
  • 浮水印

文字與辨識
  • 離線文字辨識（OCR）
  • QR 碼 / 條碼辨識
  • 文字擷取並匯出為 TXT / Word

批次處理
  • 批次旋轉、裁切、色彩最佳化
  • 批次重新命名 / 統一尺寸
  • 多格式批次匯出（PNG / JPG / PDF）

檔案支援
  • 匯入：JPG, PNG, BMP, GIF, WebP, TIFF, PDF, OFD
  • 匯出：PNG, JPG, PDF, TXT, DOCX</translation>
    </message>
    <message>
        <source>Q: 文字识别不可用怎么办？
A: 请重启软件后重试；如果仍然不可用，请检查安装是否完整或联系技术支持。

Q: PDF 打开失败？
A: 请确认文件没有损坏或加密，然后重新打开；如果其他 PDF 也无法打开，请联系技术支持。

Q: OFD 文件无法打开？
A: 请确认文件有效且没有损坏；如果其他 OFD 也无法打开，请联系技术支持。</source>
        <translation>Q: 文字辨識無法使用怎麼辦？
A: 請重新啟動軟體後重試；如果仍然無法使用，請檢查安裝是否完整或聯絡技術支援。

Q: PDF 開啟失敗？
A: 請確認檔案沒有損壞或加密，然後重新開啟；如果其他 PDF 也無法開啟，請聯絡技術支援。

Q: OFD 檔案無法開啟？
A: 請確認檔案有效且沒有損壞；如果其他 OFD 也無法開啟，請聯絡技術支援。</translation>
    </message>
    <message>
        <source> v%1

致力于打造高效、易用的文档处理工具，为文档扫描、图片编辑和图像采集场景提供一站式解决方案。

如有问题或建议，请通过以下方式联系我们：
  邮箱：support@vellumo.cn
  网站：https://www.vellumo.cn</source>
        <translation> v%1

致力於打造高效、易用的文件處理工具，為文件掃描、圖片編輯和影像擷取情境提供一站式解決方案。

如有問題或建議，請透過以下方式聯絡我們：
  電子郵件：support@vellumo.cn
  網站：https://www.vellumo.cn</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>软件概述</source>
        <translation>軟體概述</translation>
    </message>
    <message>
        <source>功能介绍</source>
        <translation>功能介紹</translation>
    </message>
    <message>
        <source>常见问题</source>
        <translation>常見問題</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>關於我們</translation>
    </message>
    <message>
        <source>1. 软件概述</source>
        <translation>1. 軟體概述</translation>
    </message>
    <message>
        <source>2. 功能介绍</source>
        <translation>2. 功能介紹</translation>
    </message>
    <message>
        <source>3. 常见问题</source>
        <translation>3. 常見問題</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/runtimelogpage</name>
    <message>
        <source>运行日志</source>
        <translation>執行記錄</translation>
    </message>
    <message>
        <source>这里记录软件运行过程中的关键信息。遇到打不开文件、扫描不到设备或闪退时，可以导出日志发给技术人员排查。</source>
        <translation>這裡記錄軟體執行過程中的關鍵資訊。遇到無法開啟檔案、找不到裝置或閃退時，可以匯出記錄傳給技術人員排查。</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>导出 TXT</source>
        <translation>匯出 TXT</translation>
    </message>
    <message>
        <source>保存位置：%1</source>
        <translation>儲存位置：%1</translation>
    </message>
    <message>
        <source>暂无日志。</source>
        <translation>暫無記錄。</translation>
    </message>
    <message>
        <source>最后刷新：%1    文件大小：%2 KB</source>
        <translation>最後重新整理：%1    檔案大小：%2 KB</translation>
    </message>
    <message>
        <source>日志已复制到剪贴板。</source>
        <translation>記錄已複製到剪貼簿。</translation>
    </message>
    <message>
        <source>运行日志-%1.txt</source>
        <translation>執行記錄-%1.txt</translation>
    </message>
    <message>
        <source>导出运行日志</source>
        <translation>匯出執行記錄</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>文字檔案 (*.txt)</translation>
    </message>
    <message>
        <source>日志已导出：%1</source>
        <translation>記錄已匯出：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/settingspopup</name>
    <message>
        <source>设置</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>快速鍵</translation>
    </message>
    <message>
        <source>常规</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>设备管理</source>
        <translation>裝置管理</translation>
    </message>
    <message>
        <source>运行日志</source>
        <translation>執行記錄</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>撤回</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>批次處理</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>操作</translation>
    </message>
    <message>
        <source> v%1

一款聚焦「采、编、看」的全流程图像软件，支持 JPG/PNG/TIFF/PDF/OFD 等多格式文件导入，提供旋转、裁剪、色彩优化、文字识别、二维码识别、水印添加、批量重命名与多格式导出等功能。

兼容 Windows / macOS / Linux（UOS、银河麒麟）。</source>
        <translation> v%1

一款聚焦「採、編、看」的全流程影像軟體，支援 JPG/PNG/TIFF/PDF/OFD 等多格式檔案匯入，提供旋轉、裁切、色彩最佳化、文字辨識、QR 碼辨識、浮水印、批次重新命名與多格式匯出等功能。

相容 Windows / macOS / Linux（UOS、銀河麒麟）。</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>文档显示质量</source>
        <translation>文件顯示品質</translation>
    </message>
    <message>
        <source>影响 PDF/OFD 等文档打开后的预览清晰度。修改后从下一次打开文档开始生效。</source>
        <translation>影響 PDF/OFD 等文件開啟後的預覽清晰度。修改後從下一次開啟文件開始生效。</translation>
    </message>
    <message>
        <source>预设:</source>
        <translation>預設:</translation>
    </message>
    <message>
        <source>标准（150 DPI）</source>
        <translation>標準（150 DPI）</translation>
    </message>
    <message>
        <source>高清（200 DPI）</source>
        <translation>高畫質（200 DPI）</translation>
    </message>
    <message>
        <source>超清（300 DPI，默认）</source>
        <translation>超高畫質（300 DPI，預設）</translation>
    </message>
    <message>
        <source>文字识别效果</source>
        <translation>文字辨識效果</translation>
    </message>
    <message>
        <source>影响文字识别和需要识别文字的导出结果。修改后需重启软件才能生效。</source>
        <translation>影響文字辨識和需要辨識文字的匯出結果。修改後需重新啟動軟體才能生效。</translation>
    </message>
    <message>
        <source>识别效果优先（推荐）</source>
        <translation>辨識效果優先（建議）</translation>
    </message>
    <message>
        <source>识别速度优先</source>
        <translation>辨識速度優先</translation>
    </message>
    <message>
        <source>文字识别设置已保存</source>
        <translation>文字辨識設定已儲存</translation>
    </message>
    <message>
        <source>新的文字识别设置将在重启软件后生效。</source>
        <translation>新的文字辨識設定將在重新啟動軟體後生效。</translation>
    </message>
    <message>
        <source>AI 推理资源占用</source>
        <translation>AI 推論資源占用</translation>
    </message>
    <message>
        <source>适用于 OCR 和书籍页面识别，只调整 CPU 线程、推理内存复用和模型释放策略，不降低识别效果。低配置电脑建议选择“低内存”。修改后重启软件生效。</source>
        <translation>適用於 OCR 和書籍頁面辨識，只調整 CPU 執行緒、推論記憶體重複使用和模型釋放策略，不降低辨識效果。低配置電腦建議選擇「低記憶體」。修改後重新啟動軟體生效。</translation>
    </message>
    <message>
        <source>自动（推荐）</source>
        <translation>自動（建議）</translation>
    </message>
    <message>
        <source>低内存</source>
        <translation>低記憶體</translation>
    </message>
    <message>
        <source>均衡</source>
        <translation>均衡</translation>
    </message>
    <message>
        <source>高性能</source>
        <translation>高效能</translation>
    </message>
    <message>
        <source>AI 推理资源设置已保存</source>
        <translation>AI 推論資源設定已儲存</translation>
    </message>
    <message>
        <source>新的资源策略将在重启软件后生效。</source>
        <translation>新的資源策略將在重新啟動軟體後生效。</translation>
    </message>
    <message>
        <source>页面识别效果</source>
        <translation>頁面辨識效果</translation>
    </message>
    <message>
        <source>影响书籍双页识别、单页裁切和展平效果。速度优先为默认设置；修改后需重启软件才能生效。</source>
        <translation>影響書籍雙頁辨識、單頁裁切和展平效果。速度優先為預設設定；修改後需重新啟動軟體才能生效。</translation>
    </message>
    <message>
        <source>速度优先（默认）</source>
        <translation>速度優先（預設）</translation>
    </message>
    <message>
        <source>效果优先</source>
        <translation>效果優先</translation>
    </message>
    <message>
        <source>页面识别设置已保存</source>
        <translation>頁面辨識設定已儲存</translation>
    </message>
    <message>
        <source>新的页面识别设置将在重启软件后生效。</source>
        <translation>新的頁面辨識設定將在重新啟動軟體後生效。</translation>
    </message>
    <message>
        <source>最近文件与隐私</source>
        <translation>最近檔案與隱私</translation>
    </message>
    <message>
        <source>记录最近打开文件</source>
        <translation>記錄最近開啟的檔案</translation>
    </message>
    <message>
        <source>关闭后不再显示和写入最近打开记录；已有记录会同时清空。</source>
        <translation>關閉後不再顯示和寫入最近開啟記錄；已有記錄會同時清除。</translation>
    </message>
    <message>
        <source>最近打开记录</source>
        <translation>最近開啟記錄</translation>
    </message>
    <message>
        <source>清除记录</source>
        <translation>清除記錄</translation>
    </message>
    <message>
        <source>退出时清理缓存</source>
        <translation>結束時清除快取</translation>
    </message>
    <message>
        <source>退出后删除页面、编辑历史和采集缓存，不影响原文档及已保存文件；未保存的采集内容不会保留。其他实例运行时暂缓清理。</source>
        <translation>結束後刪除頁面、編輯歷史和擷取快取，不影響原始文件及已儲存的檔案；未儲存的擷取內容不會保留。其他執行個體執行時暫緩清除。</translation>
    </message>
    <message>
        <source>清除最近打开记录</source>
        <translation>清除最近開啟記錄</translation>
    </message>
    <message>
        <source>清除后，欢迎页不再显示这些最近打开项。此操作不会删除原文件。</source>
        <translation>清除後，歡迎頁不再顯示這些最近開啟項目。此操作不會刪除原始檔案。</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>還原預設設定</translation>
    </message>
    <message>
        <source>可按范围恢复高拍仪、扫描仪及其他已保存的设置。文档和最近打开记录不会被删除。</source>
        <translation>可依範圍還原高拍儀、掃描器及其他已儲存的設定。文件和最近開啟記錄不會被刪除。</translation>
    </message>
    <message>
        <source>选择要恢复的设置…</source>
        <translation>選擇要還原的設定…</translation>
    </message>
    <message>
        <source>恢复所选设置</source>
        <translation>還原所選設定</translation>
    </message>
    <message>
        <source>选择需要恢复的范围。恢复后无法撤销；采集页面中的设置会在重新进入页面或重启应用后生效。</source>
        <translation>選擇需要還原的範圍。還原後無法復原；擷取頁面中的設定會在重新進入頁面或重新啟動應用程式後生效。</translation>
    </message>
    <message>
        <source>常规设置</source>
        <translation>一般設定</translation>
    </message>
    <message>
        <source>文档显示质量、文字识别、处理速度、导出和隐私设置。</source>
        <translation>文件顯示品質、文字辨識、處理速度、匯出和隱私設定。</translation>
    </message>
    <message>
        <source>高拍仪设置</source>
        <translation>高拍儀設定</translation>
    </message>
    <message>
        <source>设备选择、页面模式、色彩处理、裁切、展平和自定义处理。</source>
        <translation>裝置選擇、頁面模式、色彩處理、裁切、展平和自訂處理。</translation>
    </message>
    <message>
        <source>扫描仪设置</source>
        <translation>掃描器設定</translation>
    </message>
    <message>
        <source>设备选择、来源、分辨率、色彩、亮度和扫描后处理。</source>
        <translation>裝置選擇、來源、解析度、色彩、亮度和掃描後處理。</translation>
    </message>
    <message>
        <source>保存与导出</source>
        <translation>儲存與匯出</translation>
    </message>
    <message>
        <source>采集保存目录、格式、命名规则、快速保存和默认导出质量。</source>
        <translation>擷取儲存目錄、格式、命名規則、快速儲存和預設匯出品質。</translation>
    </message>
    <message>
        <source>界面个性化</source>
        <translation>介面個人化</translation>
    </message>
    <message>
        <source>窗口布局、画布工具样式和已关闭的操作提示。</source>
        <translation>視窗配置、畫布工具樣式和已關閉的操作提示。</translation>
    </message>
    <message>
        <source>所选设置已恢复。文字识别设置将在重启软件后生效；其他设置请重新进入相应页面或重启软件后使用。</source>
        <translation>所選設定已還原。文字辨識設定將在重新啟動軟體後生效；其他設定請重新進入相應頁面或重新啟動軟體後使用。</translation>
    </message>
    <message>
        <source>所选设置已恢复。相关设置将在重新进入相应页面或重启软件后生效。</source>
        <translation>所選設定已還原。相關設定將在重新進入相應頁面或重新啟動軟體後生效。</translation>
    </message>
    <message>
        <source>已恢复默认设置</source>
        <translation>已還原預設設定</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/zoomcontrol</name>
    <message>
        <source>缩小</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>放大</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/tools/tool_registry</name>
    <message>
        <source>旋转</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>图像调整</source>
        <translation>影像調整</translation>
    </message>
    <message>
        <source>90° 旋转、翻转、自定义角度、自动识别文字方向</source>
        <translation>90° 旋轉、翻轉、自訂角度、自動辨識文字方向</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>按比例裁去图像边缘，可将同一比例用于多张图片</source>
        <translation>按比例裁去影像邊緣，可將同一比例套用於多張圖片</translation>
    </message>
    <message>
        <source>调整图片大小</source>
        <translation>調整圖片大小</translation>
    </message>
    <message>
        <source>按目标尺寸或比例缩放</source>
        <translation>依目標尺寸或比例縮放</translation>
    </message>
    <message>
        <source>红/绿头文件</source>
        <translation>紅/綠頭文件</translation>
    </message>
    <message>
        <source>公文优化</source>
        <translation>公文最佳化</translation>
    </message>
    <message>
        <source>自动识别并增强公文顶部红/绿标题，尽量保护正文与印章</source>
        <translation>自動辨識並增強公文頂部紅/綠標題，盡量保護內文與印章</translation>
    </message>
    <message>
        <source>色相对比度</source>
        <translation>色相對比度</translation>
    </message>
    <message>
        <source>色彩调整</source>
        <translation>色彩調整</translation>
    </message>
    <message>
        <source>对比度 + 锐度 调节</source>
        <translation>對比度 + 銳利度 調整</translation>
    </message>
    <message>
        <source>文字粗细</source>
        <translation>文字粗細</translation>
    </message>
    <message>
        <source>增强或减淡文字笔画</source>
        <translation>加強或減淡文字筆畫</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>色彩模式</translation>
    </message>
    <message>
        <source>彩色/灰度/黑白/自动/白底印章/证件底纹</source>
        <translation>彩色/灰階/黑白/自動/白底印章/證件底紋</translation>
    </message>
    <message>
        <source>文档增强</source>
        <translation>文件增強</translation>
    </message>
    <message>
        <source>智能处理</source>
        <translation>智慧處理</translation>
    </message>
    <message>
        <source>提白纸面、增强文字、清理灰底和小污点</source>
        <translation>提亮紙面、增強文字、清除灰底和小污點</translation>
    </message>
    <message>
        <source>文字提取</source>
        <translation>文字擷取</translation>
    </message>
    <message>
        <source>无需联网，识别并提取当前页面中的文字</source>
        <translation>無需連網，辨識並擷取目前頁面中的文字</translation>
    </message>
    <message>
        <source>自动展平</source>
        <translation>自動展平</translation>
    </message>
    <message>
        <source>自动识别页面并校正透视或弯曲变形</source>
        <translation>自動辨識頁面並校正透視或彎曲變形</translation>
    </message>
    <message>
        <source>二维码/条码</source>
        <translation>QR 碼/條碼</translation>
    </message>
    <message>
        <source>识别二维码和常见条形码，结果可一键复制</source>
        <translation>辨識 QR 碼和常見條碼，結果可一鍵複製</translation>
    </message>
    <message>
        <source>去圆角留白</source>
        <translation>去圓角留白</translation>
    </message>
    <message>
        <source>仅识别并自然补齐证件/卡片原有圆角，直角资料保持不变</source>
        <translation>僅辨識並自然補齊證件/卡片原有圓角，直角資料保持不變</translation>
    </message>
    <message>
        <source>图文水印</source>
        <translation>圖文浮水印</translation>
    </message>
    <message>
        <source>为当前页面添加文字水印，支持字体、颜色、位置和模式调整</source>
        <translation>為目前頁面加入文字浮水印，支援字型、顏色、位置和模式調整</translation>
    </message>
    <message>
        <source>统一规格</source>
        <translation>統一規格</translation>
    </message>
    <message>
        <source>批量专属</source>
        <translation>批次專屬</translation>
    </message>
    <message>
        <source>将所有页面统一到同一尺寸</source>
        <translation>將所有頁面統一為同一尺寸</translation>
    </message>
    <message>
        <source>检测空白页</source>
        <translation>偵測空白頁</translation>
    </message>
    <message>
        <source>识别并选中疑似空白扫描页</source>
        <translation>辨識並選取疑似空白的掃描頁</translation>
    </message>
    <message>
        <source>孔洞填充</source>
        <translation>孔洞填補</translation>
    </message>
    <message>
        <source>装订孔/穿孔位置自动填充纸张底色</source>
        <translation>裝訂孔/穿孔位置自動填補紙張底色</translation>
    </message>
    <message>
        <source>去水印</source>
        <translation>去除浮水印</translation>
    </message>
    <message>
        <source>自动淡化常见浅色文字水印、平铺水印和底纹水印</source>
        <translation>自動淡化常見淺色文字浮水印、平鋪浮水印和底紋浮水印</translation>
    </message>
    <message>
        <source>批量添加文字水印</source>
        <translation>批次加入文字浮水印</translation>
    </message>
    <message>
        <source>去除黑边</source>
        <translation>去除黑邊</translation>
    </message>
    <message>
        <source>检测与边缘相连的扫描暗边并修复为纸张底色（不裁切尺寸）</source>
        <translation>偵測與邊緣相連的掃描暗邊並修復為紙張底色（不裁切尺寸）</translation>
    </message>
    <message>
        <source>自动纠偏</source>
        <translation>自動校正傾斜</translation>
    </message>
    <message>
        <source>霍夫线检测倾角并旋转校正</source>
        <translation>以霍夫線偵測傾角並旋轉校正</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/appsettingsdialog</name>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>儲存設定</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/barcoderesultpanel</name>
    <message>
        <source>条码识别结果</source>
        <translation>條碼辨識結果</translation>
    </message>
    <message>
        <source>全部复制</source>
        <translation>全部複製</translation>
    </message>
    <message>
        <source>关闭条码识别结果</source>
        <translation>關閉條碼辨識結果</translation>
    </message>
    <message>
        <source>未识别到条码</source>
        <translation>未辨識到條碼</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/browsefilewidget</name>
    <message>
        <source>双击打开</source>
        <translation>按兩下開啟</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/canvascontextbar</name>
    <message>
        <source>线宽</source>
        <translation>線寬</translation>
    </message>
    <message>
        <source>块度</source>
        <translation>塊度</translation>
    </message>
    <message>
        <source>强度</source>
        <translation>強度</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>字級</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>字型</translation>
    </message>
    <message>
        <source>搜索字体</source>
        <translation>搜尋字型</translation>
    </message>
    <message>
        <source>加粗</source>
        <translation>粗體</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>填滿</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>字色</source>
        <translation>字色</translation>
    </message>
    <message>
        <source>选择文字颜色</source>
        <translation>選擇文字顏色</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>顏色</translation>
    </message>
    <message>
        <source>选择描边颜色</source>
        <translation>選擇描邊顏色</translation>
    </message>
    <message>
        <source>无</source>
        <translation>無</translation>
    </message>
    <message>
        <source>选择填充颜色</source>
        <translation>選擇填滿顏色</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/exportformatpopover</name>
    <message>
        <source>选择导出格式</source>
        <translation>選擇匯出格式</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/filepanel</name>
    <message>
        <source>返回文件夹文件列表</source>
        <translation>返回資料夾檔案清單</translation>
    </message>
    <message>
        <source>页面预览</source>
        <translation>頁面預覽</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>新增檔案</translation>
    </message>
    <message>
        <source>暂无页面</source>
        <translation>暫無頁面</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>反向選取</translation>
    </message>
    <message>
        <source>删除选中页面</source>
        <translation>刪除選取的頁面</translation>
    </message>
    <message>
        <source>按格式全选</source>
        <translation>依格式全選</translation>
    </message>
    <message>
        <source>已选 0/0</source>
        <translation>已選 0/0</translation>
    </message>
    <message>
        <source>切换单列/双列</source>
        <translation>切換單欄/雙欄</translation>
    </message>
    <message>
        <source>全部图片</source>
        <translation>全部圖片</translation>
    </message>
    <message>
        <source>全部 PDF</source>
        <translation>全部 PDF</translation>
    </message>
    <message>
        <source>全部 OFD</source>
        <translation>全部 OFD</translation>
    </message>
    <message>
        <source>暂无可打开的保存位置</source>
        <translation>暫無可開啟的儲存位置</translation>
    </message>
    <message>
        <source>点击打开文件所在文件夹</source>
        <translation>按一下開啟檔案所在資料夾</translation>
    </message>
    <message>
        <source>无法打开此位置：%1</source>
        <translation>無法開啟此位置：%1</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>（未找到支持的文件，深度≤%1）</source>
        <translation>（未找到支援的檔案，深度≤%1）</translation>
    </message>
    <message>
        <source>文件列表</source>
        <translation>檔案清單</translation>
    </message>
    <message>
        <source>%1 · %2 项</source>
        <translation>%1 · %2 項</translation>
    </message>
    <message>
        <source>切换单列</source>
        <translation>切換單欄</translation>
    </message>
    <message>
        <source>切换双列</source>
        <translation>切換雙欄</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/filepanel_selection</name>
    <message>
        <source>待合并 %1/2</source>
        <translation>待合併 %1/2</translation>
    </message>
    <message>
        <source>已选 %1/%2</source>
        <translation>已選 %1/%2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/insertpagestrip</name>
    <message>
        <source>从电脑插入到此处</source>
        <translation>從電腦插入到此處</translation>
    </message>
    <message>
        <source>扫描仪采集插入到此处</source>
        <translation>掃描器擷取插入到此處</translation>
    </message>
    <message>
        <source>高拍仪采集插入到此处</source>
        <translation>高拍儀擷取插入到此處</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/ocrresultpanel</name>
    <message>
        <source>OCR 识别结果</source>
        <translation>OCR 辨識結果</translation>
    </message>
    <message>
        <source> 复制</source>
        <translation> 複製</translation>
    </message>
    <message>
        <source>收起 OCR 结果</source>
        <translation>收起 OCR 結果</translation>
    </message>
    <message>
        <source>OCR 识别文字将显示在这里</source>
        <translation>OCR 辨識文字將顯示在這裡</translation>
    </message>
    <message>
        <source>%1 行</source>
        <translation>%1 行</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/pagethumbnail</name>
    <message>
        <source>第 %1 页</source>
        <translation>第 %1 頁</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/rotateparampanel</name>
    <message>
        <source>快捷旋转</source>
        <translation>快速旋轉</translation>
    </message>
    <message>
        <source>左转 90°</source>
        <translation>左轉 90°</translation>
    </message>
    <message>
        <source>右转 90°</source>
        <translation>右轉 90°</translation>
    </message>
    <message>
        <source>旋转 180°</source>
        <translation>旋轉 180°</translation>
    </message>
    <message>
        <source>自动识别方向</source>
        <translation>自動辨識方向</translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation>水平翻轉</translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation>垂直翻轉</translation>
    </message>
    <message>
        <source>任意角度</source>
        <translation>任意角度</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/toolsidebar</name>
    <message>
        <source>单张</source>
        <translation>單張</translation>
    </message>
    <message>
        <source>批量</source>
        <translation>批次</translation>
    </message>
    <message>
        <source>  导出为</source>
        <translation>  匯出為</translation>
    </message>
    <message>
        <source>  打印</source>
        <translation>  列印</translation>
    </message>
    <message>
        <source>敬请期待</source>
        <translation>敬請期待</translation>
    </message>
</context>
<context>
    <name>Quillo::quillotool/main</name>
    <message>
        <source>系统没有提供可写的应用缓存目录</source>
        <translation>系統沒有提供可寫入的應用程式快取目錄</translation>
    </message>
    <message>
        <source>初始化编辑工作区失败</source>
        <translation>初始化編輯工作區失敗</translation>
    </message>
    <message>
        <source>无法初始化编辑工作区：%1</source>
        <translation>無法初始化編輯工作區：%1</translation>
    </message>
    <message>
        <source>文件夹浏览依赖初始化失败</source>
        <translation>資料夾瀏覽相依元件初始化失敗</translation>
    </message>
    <message>
        <source>无法初始化文件夹浏览：%1</source>
        <translation>無法初始化資料夾瀏覽：%1</translation>
    </message>
    <message>
        <source>浏览批处理依赖初始化失败</source>
        <translation>瀏覽批次處理相依元件初始化失敗</translation>
    </message>
    <message>
        <source>无法初始化浏览批处理：%1</source>
        <translation>無法初始化瀏覽批次處理：%1</translation>
    </message>
</context>
<context>
    <name>SettingsPopup</name>
    <message>
        <source>界面语言</source>
        <translation>介面語言</translation>
    </message>
    <message>
        <source>更改界面语言将在重新启动应用后生效。</source>
        <translation>變更介面語言將在重新啟動應用程式後生效。</translation>
    </message>
    <message>
        <source>语言:</source>
        <translation>語言:</translation>
    </message>
    <message>
        <source>跟随系统（%1）</source>
        <translation>跟隨系統（%1）</translation>
    </message>
    <message>
        <source>界面语言已保存</source>
        <translation>介面語言已儲存</translation>
    </message>
    <message>
        <source>请重新启动应用以使用新的界面语言。当前文档不会被关闭。</source>
        <translation>請重新啟動應用程式以使用新的介面語言。目前的文件不會被關閉。</translation>
    </message>
    <message>
        <source>所选设置已恢复。界面语言和文字识别设置将在重启软件后生效。</source>
        <translation>所選設定已還原。介面語言和文字辨識設定將在重新啟動軟體後生效。</translation>
    </message>
</context>
</TS>
