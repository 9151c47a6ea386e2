-- Demo installation of the host ERP, loaded after schema.sql.
--
-- Company 1 with two branches in Santa Catarina (Florianópolis and Blumenau), three customers,
-- four service products (list items 01.07, 14.01, 17.01) with their PIS/COFINS rates and five
-- pending service coupons (type 7) that the generation thread turns into RPS. No RPS exists yet.
-- Every name, tax number and address is invented; no password or certificate is stored.
--
-- Dates are written as 'YYYY-MM-DD HH:MM:SS'. Load it once into a fresh database.

-- Cities and municipalities (COD_MUNICIPIO_SINTEGRA = IBGE code) -----------------------------

INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_MUNICIPIO_IBGE, CD_UF_IBGE, CD_IBGE) VALUES
    (1, 'Florianópolis', 'SC', '4205407', 42, 4205407),
    (2, 'Blumenau',      'SC', '4202404', 42, 4202404);

INSERT INTO GLB_MUNICIPIO (CD_MUNICIPIO, COD_MUNICIPIO_SINTEGRA) VALUES
    (501, '4205407'),
    (502, '4202404');

INSERT INTO GLB_CID_GLB_MUNICIPIO (CD_CID, CD_MUNICIPIO) VALUES
    (1, 501),
    (2, 502);

-- Branches -----------------------------------------------------------------------------------

INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC, INSC_MUNI, RZ_FILIAL, NM_FANT, END_FILILAL,
                        COMPLEMENTO, BAIRRO, CEP, TEL, EMAIL, CD_CID, CNAE, PERC_ISS, PERC_IR,
                        REGIME_TRIBUTARIO) VALUES
    (1, 1, '47.382.156/0001-48', '4471203', 'Ventura Assistência Técnica Ltda', 'Ventura Centro',
     'Rua Felipe Schmidt', 'Sala 204', 'Centro', '88010-001', '(48) 3025-4410',
     'centro@ventura-demo.example', 1, '9511800', 2, 0, 3),
    (1, 2, '47.382.156/0002-29', '118392', 'Ventura Assistência Técnica Ltda', 'Ventura Blumenau',
     'Rua XV de Novembro', 'Loja 2', 'Centro', '89010-002', '(47) 3322-7801',
     'blumenau@ventura-demo.example', 2, '6209100', 3, 1.5, 3);

INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES
    (1, 1, 'NFSE_REGIME_ESP_TRIBUTACAO',      '12'),
    (1, 1, 'NFSE_INTEGRADOR',                 '0'),
    (1, 1, 'FILIAL_OPTANTE_SIMPLES_NACIONAL', '0'),
    (1, 2, 'NFSE_REGIME_ESP_TRIBUTACAO',      '12'),
    (1, 2, 'NFSE_INTEGRADOR',                 '0'),
    (1, 2, 'FILIAL_OPTANTE_SIMPLES_NACIONAL', '0');

-- RPS parameters: the global keys (read whatever their branch) on branch 0, then per branch.
INSERT INTO EST_RPS_CONFIG (CD_FILIAL, PARAM, VALOR) VALUES
    (0, 'RPS_CD_MOV_OP',        '501'),
    (0, 'RPS_SERIE',            '1'),
    (0, 'RPS_SENHA_WEBSERVER',  ''),
    (0, 'RPS_AMBIENTE',         'HOMOLOGACAO'),
    (1, 'CD_MOV_OP',            '501'),
    (1, 'CD_TRIB_MUNICIPIO',    '1401'),
    (1, 'SERIE',                '1'),
    (1, 'SENHA_WEBSERVER',      ''),
    (1, 'AMBIENTE',             'HOMOLOGACAO'),
    (1, 'ULTIMO_LOTE_ENVIADO',  '1'),
    (1, 'ENVIO_AUTO',           '0'),
    (1, 'USUARIO_PREFEITURA',   'ventura.centro'),
    (1, 'FRASE_SECRETA',        ''),
    (2, 'CD_MOV_OP',            '501'),
    (2, 'CD_TRIB_MUNICIPIO',    '1401'),
    (2, 'SERIE',                '1'),
    (2, 'SENHA_WEBSERVER',      ''),
    (2, 'AMBIENTE',             'HOMOLOGACAO'),
    (2, 'ULTIMO_LOTE_ENVIADO',  '1'),
    (2, 'ENVIO_AUTO',           '0'),
    (2, 'USUARIO_PREFEITURA',   'ventura.blumenau'),
    (2, 'FRASE_SECRETA',        '');

-- Customers: a company (CNPJ), a person (CPF) and a person whose city is not registered.
-- Tax numbers are stored as bare digits.
INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI, CGC_CPF, END_CLI, NUMERO, COMPLEMENTO, BAIRRO, CEP,
                    TEL, EMAIL, CD_CID) VALUES
    (1, 1, 'Maré Alta Contabilidade Ltda', '31854027000175', 'Avenida Rio Branco', '812',
     'Conjunto 5', 'Centro', '88015-200', '(48) 3224-1290', 'financeiro@marealta.example', 1),
    (1, 2, 'Helena Kuster Bauer', '52910473643', 'Rua Sete de Setembro', '1540',
     NULL, 'Velha', '89036-000', '(47) 99811-2034', 'helena.bauer@mail.example', 2),
    (1, 3, 'Rodrigo Almeida Pires', '38621504707', 'Servidão dos Coqueiros', '33',
     'Casa 2', 'Ribeirão', '88064-000', NULL, NULL, NULL);

-- Service products and their tax rates ---------------------------------------------------------

INSERT INTO EST_PROD (CD_EMP, CD_PROD, DS_PROD, NR_SERV) VALUES
    (1, 101, 'Manutenção de computador',         '14.01'),
    (1, 102, 'Consultoria em informática',       '17.01'),
    (1, 103, 'Suporte técnico remoto',           '01.07'),
    (1, 104, 'Limpeza de impressora',            '14.01');

INSERT INTO UFD_EST_PROD_TRIB (CD_EMP, CD_PROD, NR_NCM, CD_CLASS_FISC, CD_TRIB, CD_TRIB_FC,
                               ISENTO, CD_NT_OP_FC, CST_PIS, PERC_PIS, CST_COFINS, PERC_COFINS,
                               VLR_BASE_COFINS, PROD_LISTA_PROD, NT_OP_CST, CST_TP_TRIB_PIS,
                               CST_TP_TRIB_COFINS, TP_LISTA) VALUES
    (1, 101, '00000000', '', 1, '090', 0, 501, '01', 0.65, '01', 3, 0, 'N', '090', 1, 1, 'S'),
    (1, 102, '00000000', '', 1, '090', 0, 501, '01', 0.65, '01', 3, 0, 'N', '090', 1, 1, 'S'),
    (1, 103, '00000000', '', 1, '090', 0, 501, '01', 0.65, '01', 3, 0, 'N', '090', 1, 1, 'S'),
    (1, 104, '00000000', '', 1, '090', 0, 501, '01', 0.65, '01', 3, 0, 'N', '090', 1, 1, 'S');

-- Pending service coupons (type 7); VLR_TOT_CUPOM is the sum of the line totals ---------------

INSERT INTO PDV_CUPOM_NAO_FISCAL (CD_EMP, CD_FILIAL, CD_CX, CD_CTR, TP_CUPOM_NAO_FISCAL,
                                  DT_CUPOM, CD_CLI, CD_USU, VLR_TOT_CUPOM) VALUES
    (1, 1, 1, 1001, 7, '2024-06-03 09:15:42', 1, 11, 300.00),
    (1, 1, 1, 1002, 7, '2024-06-03 14:02:10', 3, 11, 120.00),
    (1, 1, 2, 2001, 7, '2024-06-04 10:47:05', 2, 12, 265.90),
    (1, 2, 1, 1001, 7, '2024-06-04 16:30:00', 1, 21, 330.00),
    (1, 2, 1, 1002, 7, '2024-06-05 08:55:19', 2, 21, 249.90);

-- VLR_TOTAL = QT_IT x VLR_UNITARIO - VLR_DESCONTO
INSERT INTO PDV_CUPOM_NAO_FISCAL_EST_RPS_IT (CD_EMP, CD_FILIAL, CD_CX, CD_CTR, CD_PROD, QT_IT,
                                             VLR_UNITARIO, VLR_DESCONTO, VLR_TOTAL) VALUES
    (1, 1, 1, 1001, 101, 1,   150.00,  0.00, 150.00),
    (1, 1, 1, 1001, 102, 2,    80.00, 10.00, 150.00),
    (1, 1, 1, 1002, 102, 1,   120.00,  0.00, 120.00),
    (1, 1, 2, 2001, 101, 1,    45.90,  0.00,  45.90),
    (1, 1, 2, 2001, 104, 3,    25.00,  5.00,  70.00),
    (1, 1, 2, 2001, 102, 1.5, 100.00,  0.00, 150.00),
    (1, 2, 1, 1001, 103, 1,   350.00, 20.00, 330.00),
    (1, 2, 1, 1002, 103, 1,   199.90,  0.00, 199.90),
    (1, 2, 1, 1002, 104, 2,    25.00,  0.00,  50.00);
